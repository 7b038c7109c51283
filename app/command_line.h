#pragma once
// The desktop program's command line: its options and what --help prints,
// both in the operators' language (Qt's own words of the help included, so
// the help reads the same with or without Qt's translations installed).

#include <string>

class QCommandLineParser;

namespace app {

// The program's options, -h/--help among them (which the program answers
// with helpText()).
void addOptions(QCommandLineParser& parser);
// The usage line, what the program is, and every option with its value and
// what it does.
std::string helpText();

}  // namespace app
