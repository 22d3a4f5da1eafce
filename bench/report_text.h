// The benchmark report's text fits a terminal of 80 columns: its prose is
// wrapped within them and its tables are laid out so. Figures are grouped in
// thousands and targets told as met or not yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr size_t kReportWidth = 79;

std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A line of a table, without the blanks that pad its last column.
void print_line(std::string line);

// `text` wrapped at its blanks, every line after `indent` blanks.
void print_wrapped(std::string_view text, size_t indent = 0);

// 65535 as "65,535".
std::string grouped(uint64_t n);

const char* verdict(bool met);
