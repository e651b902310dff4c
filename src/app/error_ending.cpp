// The error ending: one catch ladder for the two process entries.
#include "app/error_ending.h"

#include <exception>

#include "core/exception.h"
#include "experiment/session_end.h"
#include "platform/ending.h"

namespace Oculomata {

namespace {
int endWithError(void (*report)(const std::string&), const std::string& text) {
  Ending::runWork("error");
  report(text);
  return 1;
}
}  // namespace

int runReportingErrors(const std::function<void()>& body, void (*report)(const std::string& text)) {
  try {
    body();
  } catch (const SessionEnd&) {
    // The program ended the session on purpose (endSession, Experiment::abort): its data
    // files are closed with the ending it gave, and nothing is said.
    return 0;
  } catch (const Exception& e) {
    return endWithError(report, Exception(e).to_s());
  } catch (const char* text) {
    return endWithError(report, text ? text : "");
  } catch (const std::exception& e) {
    return endWithError(report, e.what());
  } catch (...) {
    return endWithError(report, "Unknown error");
  }
  return 0;
}

}  // namespace Oculomata
