#include "markers/device_outputs.h"
namespace Oculomata {
std::unique_ptr<MarkerOutput> openLslOutput(const std::string&, const std::string&, const std::string&, bool, std::string& reason) {
  reason = "not built";
  return nullptr;
}
}  // namespace Oculomata
