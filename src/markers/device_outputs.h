#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The outputs the openings of Markers make: each returns null with the reason when its
// device cannot be opened, and then keeps nothing open.
#include <memory>
#include <string>

#include "markers/marker_output.h"

namespace Oculomata {

std::unique_ptr<MarkerOutput> openSerialOutput(const std::string& path, int baud, double pulseMs, std::string& reason);
std::unique_ptr<MarkerOutput> openParallelOutput(const std::string& path, double pulseMs, std::string& reason);
// An LSL outlet (lsl_outlet.cpp); string samples when strings.
std::unique_ptr<MarkerOutput> openLslOutput(const std::string& name, const std::string& type,
                                            const std::string& sourceId, bool strings, std::string& reason);
// The events files of the open data files: one output for all of them.
std::unique_ptr<MarkerOutput> makeEventsOutput();

}  // namespace Oculomata
