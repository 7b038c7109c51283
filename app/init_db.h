#pragma once
// jxc --init-db: the first operator of a database (asked on the terminal or
// taken from the command line), made beside the demo's operators when --demo
// made the demo in this run. Its texts are the operator's: Chinese.

#include <string>
#include <vector>

class QCommandLineParser;

namespace gui {
class Session;
}

namespace app {

// The first operator of the session's database, with the right to open each
// of `windowClasses`, or why none was made: 0 when there is nothing more to
// do, 1 when the operator asked for was not made (said on the terminal).
// `demoMade`: the demo data was made in this run (its operators are no
// reason to refuse the one --operator names).
int initDatabase(gui::Session& session, const QCommandLineParser& args,
                 const std::vector<std::string>& windowClasses, bool demoMade);

}  // namespace app
