/*
 * Pairs each compressor or iconv recoding of the log with the command that undoes it, in one table
 * shared by all callers.
 */
#include "bench/main_log_forms.h"

const std::vector<Form>& forms() {
  // The -c in each unpacking command matters: given a path without it, gzip, bzip2 and xz would
  // replace the packed file instead of writing to standard output.
  static const std::vector<Form> all = {
      {"gzip", ".gz", {"gzip", "-c"}, {"gzip", "-dc"}},
      {"bzip2", ".bz2", {"bzip2", "-c"}, {"bzip2", "-dc"}},
      {"xz", ".xz", {"xz", "-c"}, {"xz", "-dc"}},
      {"zstd", ".zst", {"zstd", "-q", "-c"}, {"zstd", "-q", "-dc"}},
      {"EUC-JP", ".euc", {"iconv", "-f", "CP932", "-t", "EUC-JP"}, {"iconv", "-f", "EUC-JP", "-t", "CP932"}},
      {"UTF-8", ".utf8", {"iconv", "-f", "CP932", "-t", "UTF-8"}, {"iconv", "-f", "UTF-8", "-t", "CP932"}},
  };
  return all;
}
