// Sound: the framework's stream on the sound server (JACK on Linux) and sounds made from
// NumPy arrays, waves or files, started now, at a time or on the next flip (where the build
// has no sound the module has none). The calls that may wait on the server let other
// Python threads run.
#include <cstring>

#include "bindings.h"

namespace OculomataPython {

#if OCULOMATA_HAS_SOUND
using namespace Oculomata;

namespace {
using Floats = py::array_t<float, py::array::c_style | py::array::forcecast>;

// Builds a Sound from a NumPy array. The Floats type makes pybind11 convert other element types to
// float32 and lay the data out contiguously in row order, so a (frames, channels) array arrives
// interleaved: sample c of frame f sits at f * channels + c.
std::unique_ptr<Sound> fromSamples(const Floats& samples, int rate) {
  // The rank is checked first because shape(1) below exists only for a 2-D array. A scalar or a
  // 3-D array ends here as a Python ValueError.
  if (samples.ndim() != 1 && samples.ndim() != 2)
    throw py::value_error("samples is an array of shape (frames,) or (frames, channels)");
  // An array of shape (48000, 2) gives 2 channels and a copy of 96000 floats; one of shape
  // (48000,) gives 1 channel and 48000.
  const int channels = samples.ndim() == 2 ? static_cast<int>(samples.shape(1)) : 1;
  // The samples are copied while the GIL is still held. Once it is released another Python thread
  // may write to the array, so the constructor must read only this private copy.
  std::vector<float> copy(static_cast<size_t>(samples.size()));
  // An empty vector's data() may be null, and memcpy must not be given a null pointer even for
  // zero bytes.
  if (!copy.empty()) std::memcpy(copy.data(), samples.data(), copy.size() * sizeof(float));
  // Nothing below touches a Python object. The destructor takes the GIL back on return and on an
  // exception alike, before pybind11 turns either into a Python result.
  py::gil_scoped_release release;
  return std::make_unique<Sound>(copy, rate, channels);
}
}  // namespace

void bindSound(py::module_& m) {
  // Audio gets no constructor: Python uses it as a holder of static functions and of the nested
  // types Buffering and Record.
  py::class_<Audio> audio(m, "Audio",
                          "The sound output: one stream on the platform's sound server (JACK), shared by every "
                          "Sound, opened on first use with the defaults or with open(). The sounds playing at once "
                          "are summed, each times its volume, and clipped to [-1, 1].");
  // Must stay ahead of open(), whose default for buffering is converted to a Python object as
  // open() is defined; with the enum unregistered, that conversion would fail on import.
  py::enum_<Audio::Buffering>(audio, "Buffering")
      .value("LOW_LATENCY", Audio::LOW_LATENCY)
      .value("SAFE", Audio::SAFE)
      .export_values();
  py::class_<Audio::Record>(audio, "Record", "One sound that started, as the record writes it.")
      .def_readonly("sound", &Audio::Record::sound)
      .def_readonly("how", &Audio::Record::how, "\"play\", \"at\" or \"flip\".")
      .def_readonly("requested", &Audio::Record::requested)
      .def_readonly("onset", &Audio::Record::onset)
      .def_readonly("differenceMs", &Audio::Record::differenceMs);
  audio
      .def_static(
          "open",
          [](const std::string& device, int rate, int channels, Audio::Buffering buffering, int period) {
            // The settings are filled from arguments that pybind11 has already converted to C++
            // values, so the GIL can be dropped before the stream is opened.
            Audio::Settings s;
            s.device = device;
            s.rate = rate;
            s.channels = channels;
            s.buffering = buffering;
            s.period = period;
            py::gil_scoped_release release;
            Audio::open(s);
          },
          py::kw_only(), py::arg("device") = "", py::arg("rate") = 0, py::arg("channels") = 2,
          py::arg("buffering") = Audio::LOW_LATENCY, py::arg("period") = 0,
          "Opens the stream (closing one that is open): device by name (\"\": the default), rate 44100 or 48000 "
          "(0: the server's), 1 to 32 channels, the period to ask of the server (0: keep). Raises \"SOUND ERROR\" "
          "naming the fault.")
      .def_static("close", &Audio::close, ReleaseGil(), "Stops every sound and closes the stream.")
      .def_static("isOpen", &Audio::isOpen)
      .def_static("devices", &Audio::devices, ReleaseGil(), "The outputs' names, the default first.")
      .def_static("device", &Audio::device, ReleaseGil())
      .def_static("rate", &Audio::rate, ReleaseGil())
      .def_static("channels", &Audio::channels, ReleaseGil())
      .def_static("period", &Audio::period, ReleaseGil(), "Frames per block now.")
      .def_static("latencyFrames", &Audio::latencyFrames, ReleaseGil())
      .def_static("latencyMs", &Audio::latencyMs, ReleaseGil(),
                  "The output latency: from a block's stamp to its first sample leaving the device.")
      .def_static("driftPpm", &Audio::driftPpm, ReleaseGil())
      .def_static("log", &Audio::log, "Every sound that started since the program started, in order.");

  // The three constructors are overloads told apart by argument type: a string, a Wave, or
  // something convertible to an array.
  py::class_<Sound>(m, "Sound",
                    "A sound at the output's rate, played on the framework's stream: from a NumPy array of "
                    "samples in [-1, 1] (frames x channels, float32) at a rate, from a Wave, or from a WAV, FLAC or "
                    "Ogg file; resampled to the output's rate where it differs.")
      .def(py::init([](const std::string& path) {
             py::gil_scoped_release release;
             return std::make_unique<Sound>(path);
           }),
           py::arg("path"), "A sound file; raises \"SOUND ERROR\" naming the file and the fault.")
      .def(py::init([](const Wave& wave, double seconds, int channels) {
             // The wave can be evaluated without the GIL because Wave is bound without a
             // trampoline class, so calling it does not enter Python. The caller's argument keeps
             // it alive meanwhile.
             py::gil_scoped_release release;
             return std::make_unique<Sound>(wave, seconds, channels);
           }),
           py::arg("wave"), py::arg("seconds"), py::arg("channels") = 1,
           "wave(t) for t in seconds from the start (a SIN of wavelength 1/440 is a 440 Hz tone), copied to each "
           "channel.")
      .def(py::init(&fromSamples), py::arg("samples"), py::arg("rate"),
           "Samples of shape (frames,) or (frames, channels) at rate frames per second.")
      .def("play", &Sound::play, ReleaseGil(), "Starts as soon as possible (a sound playing starts over).")
      .def("playAt", &Sound::playAt, py::arg("when"), ReleaseGil(),
           "Starts so that the first sample leaves the device at when (a Clock).")
      .def("playOnFlip", &Sound::playOnFlip, py::arg("offsetMs") = 0.0, ReleaseGil(),
           "Starts at the next flip's onset plus offsetMs.")
      .def("stop", &Sound::stop, ReleaseGil())
      .def("isPlaying", &Sound::isPlaying, "Whether it is waiting to start or playing.")
      .def("hasStarted", &Sound::hasStarted, "Whether its last start has happened.")
      .def("onset", &Sound::onset,
           "When its first sample left the device (a Clock); raises \"SOUND ERROR\" when it has not started.")
      .def("setVolume", &Sound::setVolume, py::arg("volume"), "The gain (0 or more; 1 as made).")
      .def("volume", &Sound::volume)
      .def("setLoops", &Sound::setLoops, py::arg("loops"), "How many times it plays again (-1: until stop()).")
      .def("loops", &Sound::loops)
      .def("duration", &Sound::duration, "Its length in seconds.")
      .def("frames", &Sound::frames, "Its length in frames at the output's rate.")
      .def("channels", &Sound::channels)
      .def("name", &Sound::name);
}
#else
// Has the same signature as the full version, so callers compile and link unchanged; the module
// simply gains neither Audio nor Sound.
void bindSound(py::module_&) {}
#endif

}  // namespace OculomataPython
