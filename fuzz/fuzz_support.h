// What the fuzz targets share: a private scratch directory to work in, a console
// that writes nowhere, and the one way a target reports a broken property: a message,
// then abort(), which libFuzzer records as a crash with the input that caused it.
#pragma once

#include <string>
#include <string_view>

// Makes a fresh directory (mkdtemp) and makes it the current one; it and the
// files in it go at exit. Called once, from LLVMFuzzerInitialize, with its
// arguments: libFuzzer reads its inputs and writes its crash files only after
// that, so the paths it is given, and the default place for crash files (the
// current directory), are made absolute first.
void fuzz_enter_scratch_directory(int* argc, char*** argv);

// The console writes into /dev/null, so that the phases' messages do not flood
// the fuzzer's output.
void fuzz_quiet_console();

// The input as a log: itself, or where it starts with "\xFF\xFF" and a byte N,
// N KiB of plain lines (none of them an article's) before the rest of it, so
// that short inputs make large logs too.
std::string fuzz_log_text(std::string_view input);

[[noreturn]] void fuzz_fail(const char* file, int line, const char* check, const std::string& detail);

#define FUZZ_CHECK(condition, detail) \
  do {                                \
    if (!(condition)) fuzz_fail(__FILE__, __LINE__, #condition, (detail)); \
  } while (0)
