// The main log packed, or made into another code, and the tool that gives the
// Shift-JIS log back from it, whose time alone zeb's first screen on the form
// is held to.
#pragma once

#include <string>
#include <vector>

struct Form {
  const char* name;
  const char* suffix;             // of the file made
  std::vector<std::string> make;  // the main log on standard input, the form out
  std::vector<std::string> back;  // the form's path appended, the log out
};

const std::vector<Form>& forms();
