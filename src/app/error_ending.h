#pragma once
// The error ending that both process entries share: what escapes the user's entry.
#include <functional>
#include <string>

namespace Oculomata {

// Runs body and returns 0. An error that escapes it (the framework's Exception, a thrown
// text, a standard exception, anything else) ends the program as every ending does: the
// ending's work ("error": the data files, the logs, then the device state), then the error's
// text handed to report, then status 1 for the entry to return. A SessionEnd (the program's
// own end of the session, session_end.h) is no error: body's data files are closed already,
// and 0 is returned without a word.
int runReportingErrors(const std::function<void()>& body, void (*report)(const std::string& text));

}  // namespace Oculomata
