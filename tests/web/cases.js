// Runs the page tests' cases in turn, each with no error thrown in any
// page: prints ok or FAIL and why for each, and returns how many failed.
'use strict';

const assert = require('assert');

async function runCases(cases, pageErrors) {
  let failed = 0;
  for (const [what, run] of cases) {
    try {
      pageErrors.length = 0;
      await run();
      assert.deepStrictEqual(pageErrors, [], 'errors in the page');
      console.log('ok   ' + what);
    } catch (error) {
      ++failed;
      console.log('FAIL ' + what + '\n' + (error.stack || error));
    }
  }
  return failed;
}

module.exports = { runCases };
