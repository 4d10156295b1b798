// Fuzz target for reading a data file: whatever the bytes, decoding stays
// inside its buffers, a refused image leaves the tables alone, and an
// accepted one satisfies every table rule, survives scoring and encodes
// and decodes to itself.
//
// Built with SIFTSORT_FUZZ_REPLAY it gets a main that runs the target once
// on each file named on the command line, so that the seed corpus also
// runs in builds without libFuzzer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "datafile/datafile.h"
#include "model/scoring.h"
#include "model/tables.h"

namespace {

[[noreturn]] void fail(const char* what, const char* detail = "") {
    std::fprintf(stderr, "load_fuzz: %s %s\n", what, detail);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Criterion crit[MAX_CRITERIA + 1];
    Object objs[MAX_OBJECTS + 1];
    std::memset(crit, 0xA5, sizeof crit);
    std::memset(objs, 0x5A, sizeof objs);
    Criterion crit_before[MAX_CRITERIA + 1];
    Object objs_before[MAX_OBJECTS + 1];
    std::memcpy(crit_before, crit, sizeof crit);
    std::memcpy(objs_before, objs, sizeof objs);

    const char* why = nullptr;
    const ImageStatus status = decode_image(data, size, crit, objs, &why);
    if (status != ImageStatus::accepted) {
        if (std::memcmp(crit, crit_before, sizeof crit) != 0 || std::memcmp(objs, objs_before, sizeof objs) != 0)
            fail("a refused image changed the tables");
        if (status == ImageStatus::damaged && why == nullptr) fail("a damaged image without a reason");
        const bool magic = size >= FILE_MAGIC_SIZE && std::memcmp(data, FILE_MAGIC, FILE_MAGIC_SIZE) == 0;
        const ImageStatus want = size < FILE_MAGIC_SIZE ? ImageStatus::too_short
                                 : !magic              ? ImageStatus::not_sift
                                 : size < DATA_FILE_SIZE ? ImageStatus::too_short
                                                         : ImageStatus::damaged;
        if (status != want) fail("the wrong kind of refusal");
        return 0;
    }
    if (size < DATA_FILE_SIZE || std::memcmp(data, FILE_MAGIC, FILE_MAGIC_SIZE) != 0)
        fail("accepted an image without the magic or too short");
    if (const char* rule = broken_table_rule(crit, objs)) fail("accepted tables break a rule:", rule);

    uint8_t image[DATA_FILE_SIZE];
    encode_image(crit, objs, image);
    Criterion crit_again[MAX_CRITERIA + 1];
    Object objs_again[MAX_OBJECTS + 1];
    if (decode_image(image, sizeof image, crit_again, objs_again) != ImageStatus::accepted)
        fail("re-encoded tables refused");
    if (std::memcmp(crit, crit_again, sizeof crit) != 0 || std::memcmp(objs, objs_again, sizeof objs) != 0)
        fail("re-encoded tables decode differently");
    uint8_t image_again[DATA_FILE_SIZE];
    encode_image(crit_again, objs_again, image_again);
    if (std::memcmp(image, image_again, sizeof image) != 0) fail("encoding is not stable");

    // What the ranking screen does first with loaded tables.
    std::memcpy(criteria, crit, sizeof crit);
    std::memcpy(objects, objs, sizeof objs);
    score_and_sort();
    if (const char* rule = broken_table_rule(criteria, objects)) fail("scored tables break a rule:", rule);
    if (count_objects(objects) != count_objects(objs)) fail("scoring changed the number of objects");
    return 0;
}

#ifdef SIFTSORT_FUZZ_REPLAY
int main(int argc, char** argv) {
    static uint8_t buffer[1 << 16];
    for (int i = 1; i < argc; ++i) {
        std::FILE* f = std::fopen(argv[i], "rb");
        if (!f) fail("cannot open", argv[i]);
        const size_t size = std::fread(buffer, 1, sizeof buffer, f);
        std::fclose(f);
        LLVMFuzzerTestOneInput(buffer, size);
    }
    std::printf("load_fuzz: %d inputs\n", argc - 1);
    return 0;
}
#endif
