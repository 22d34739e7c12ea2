// Where a test or benchmark program finds its files. Included into each of its sources by the
// build (cmake/Qv.cmake); the values live in one small source generated for the program, so
// that no other object holds a path of this checkout and a second checkout reuses them from the
// compiler cache. They are not string literals: write std::string(QV_BIN_DIR) + "/name".
#pragma once

#ifdef __cplusplus
extern "C" {
#endif
extern const char qv_test_data_dir[]; // the library's tests/data
extern const char qv_corpus_dir[];    // files written by other programs, beside the checkout
extern const char qv_bin_dir[];       // the built programs and modules
extern const char qv_source_root[];   // the checkout
#ifdef __cplusplus
}
#endif

#define QV_TEST_DATA_DIR qv_test_data_dir
#define QV_CORPUS_DIR qv_corpus_dir
#define QV_BIN_DIR qv_bin_dir
#define QV_SOURCE_ROOT qv_source_root
