// The tool's commands in a Web Worker (siftsort-tool built for
// WebAssembly, tool/cli/page_calls.cpp), behind the loader emscripten
// wrote for it. The page sends the compiled module once, then requests:
//   { id, call, files: [[name, bytes]], args: [...] }
// Each request gets a folder holding only the files it names, as a
// command line run in that folder would, and is answered with
//   { id, status, output (bytes), errors, detail, ms }.
// Requests are answered one at a time in the order they came.
'use strict';

const FOLDER = '/files';
let tool = null;
const waiting = [];

function clearFolder(FS, dir) {
  for (const entry of FS.readdir(dir)) {
    if (entry === '.' || entry === '..') continue;
    const path = dir + '/' + entry;
    if (FS.isDir(FS.lstat(path).mode)) {
      clearFolder(FS, path);
      FS.rmdir(path);
    } else {
      FS.unlink(path);
    }
  }
}

function putFile(FS, name, bytes) {
  const parts = name.split('/');
  let dir = FOLDER;
  for (const part of parts.slice(0, -1)) {
    dir += '/' + part;
    try { FS.mkdir(dir); } catch (e) { /* there already */ }
  }
  FS.writeFile(FOLDER + '/' + name, bytes);
}

// The C functions' arguments: strings as C strings, the rest as numbers.
function answer(request) {
  const FS = tool.FS;
  clearFolder(FS, FOLDER);
  for (const [name, bytes] of request.files || []) putFile(FS, name, bytes);
  const types = request.args.map((a) => (typeof a === 'string' ? 'string' : 'number'));
  const start = performance.now();
  const status = tool.ccall('page_tool_' + request.call, 'number', types, request.args);
  const ms = performance.now() - start;
  const at = tool._page_tool_output();
  const output = tool.HEAPU8.slice(at, at + tool._page_tool_output_size());
  return {
    id: request.id,
    status,
    output,
    errors: tool.UTF8ToString(tool._page_tool_errors()),
    detail: tool.UTF8ToString(tool._page_tool_detail()),
    ms,  // the call's own time, for the benchmarks
  };
}

self.onmessage = async (event) => {
  const message = event.data;
  if (message.module) {
    tool = await self.SiftSortTool({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(message.module, imports).then((instance) => receive(instance));
        return {};
      },
      print: () => {},
      printErr: () => {},
    });
    tool.FS.mkdir(FOLDER);
    tool.FS.chdir(FOLDER);
    self.postMessage({ ready: true });
    for (const request of waiting.splice(0)) self.postMessage(answer(request));
    return;
  }
  if (!tool) waiting.push(message);
  else self.postMessage(answer(message));
};
