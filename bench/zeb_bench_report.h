// zeb_bench's report on standard output: its figures in tables beside the
// targets they are held to, for information only, within 80 columns.
#pragma once

#include "bench/zeb_bench.h"

void print_report(const Bench& bench, const BenchLogs& logs, const BenchFigures& figures);
