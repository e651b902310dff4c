// Input, Keyboard and Mouse: latched states kept by the background listener, events and
// typed text. The listener never calls into Python.
#include "bindings.h"

namespace OculomataPython {

using namespace Oculomata;

void bindInput(py::module_& m) {
  py::class_<Keyboard> keyboard(m, "Keyboard", "The keyboard facade: fixed key numbers, four questions, and waits.");
  py::enum_<Keyboard::KeyCode> codes(keyboard, "KeyCode", "The fixed key numbers.");
  const std::pair<const char*, Keyboard::KeyCode> keys[] = {
      {"NUM_1", Keyboard::NUM_1}, {"NUM_2", Keyboard::NUM_2}, {"NUM_3", Keyboard::NUM_3}, {"NUM_4", Keyboard::NUM_4},
      {"NUM_5", Keyboard::NUM_5}, {"NUM_6", Keyboard::NUM_6}, {"NUM_7", Keyboard::NUM_7}, {"NUM_8", Keyboard::NUM_8},
      {"NUM_9", Keyboard::NUM_9}, {"NUM_0", Keyboard::NUM_0}, {"A", Keyboard::A}, {"B", Keyboard::B},
      {"C", Keyboard::C}, {"D", Keyboard::D}, {"E", Keyboard::E}, {"F", Keyboard::F}, {"G", Keyboard::G},
      {"H", Keyboard::H}, {"I", Keyboard::I}, {"J", Keyboard::J}, {"K", Keyboard::K}, {"L", Keyboard::L},
      {"M", Keyboard::M}, {"N", Keyboard::N}, {"O", Keyboard::O}, {"P", Keyboard::P}, {"Q", Keyboard::Q},
      {"R", Keyboard::R}, {"S", Keyboard::S}, {"T", Keyboard::T}, {"U", Keyboard::U}, {"V", Keyboard::V},
      {"W", Keyboard::W}, {"X", Keyboard::X}, {"Y", Keyboard::Y}, {"Z", Keyboard::Z},
      {"COMMA", Keyboard::COMMA}, {"PERIOD", Keyboard::PERIOD}, {"SLASH", Keyboard::SLASH},
      {"PAD_0", Keyboard::PAD_0}, {"PAD_1", Keyboard::PAD_1}, {"PAD_2", Keyboard::PAD_2}, {"PAD_3", Keyboard::PAD_3},
      {"PAD_4", Keyboard::PAD_4}, {"PAD_5", Keyboard::PAD_5}, {"PAD_6", Keyboard::PAD_6}, {"PAD_7", Keyboard::PAD_7},
      {"PAD_8", Keyboard::PAD_8}, {"PAD_9", Keyboard::PAD_9}, {"RETURN", Keyboard::RETURN}, {"SPACE", Keyboard::SPACE},
      {"ESCAPE", Keyboard::ESCAPE}, {"UP", Keyboard::UP}, {"DOWN", Keyboard::DOWN}, {"LEFT", Keyboard::LEFT},
      {"RIGHT", Keyboard::RIGHT}, {"SHIFT", Keyboard::SHIFT}, {"CONTROL", Keyboard::CONTROL},
      {"OPTION", Keyboard::OPTION}, {"MINUS", Keyboard::MINUS}, {"UNBOUND", Keyboard::UNBOUND}, {"YEN", Keyboard::YEN},
      {"CARET", Keyboard::CARET}, {"UNDERSCORE", Keyboard::UNDERSCORE}, {"SEMICOLON", Keyboard::SEMICOLON},
      {"COLON", Keyboard::COLON}, {"LEFT_BRACKET", Keyboard::LEFT_BRACKET}, {"RIGHT_BRACKET", Keyboard::RIGHT_BRACKET},
      {"AT", Keyboard::AT}, {"PAD_COMMA", Keyboard::PAD_COMMA}, {"PAD_PERIOD", Keyboard::PAD_PERIOD},
      {"PAD_ENTER", Keyboard::PAD_ENTER}, {"PAD_PLUS", Keyboard::PAD_PLUS}, {"PAD_MINUS", Keyboard::PAD_MINUS},
      {"PAD_MULTIPLY", Keyboard::PAD_MULTIPLY}, {"PAD_DIVIDE", Keyboard::PAD_DIVIDE},
      {"PAD_EQUAL", Keyboard::PAD_EQUAL}, {"PAD_CLEAR", Keyboard::PAD_CLEAR}, {"BACKSPACE", Keyboard::BACKSPACE}};
  for (const auto& k : keys) codes.value(k.first, k.second);
  codes.export_values();
  py::enum_<Keyboard::KeyState>(keyboard, "KeyState",
                                "PRESSED: down now. PREVIOUS: down at the update before. PUSHED / RELEASED: latches, "
                                "cleared by the query that reports them.")
      .value("PRESSED", Keyboard::PRESSED)
      .value("PREVIOUS", Keyboard::PREVIOUS)
      .value("PUSHED", Keyboard::PUSHED)
      .value("RELEASED", Keyboard::RELEASED)
      .export_values();
  keyboard.def_static("get", &Keyboard::get, py::arg("code"), py::arg("state"), "Answers one question about one key; never blocks.")
      .def_static("getKey", &Keyboard::get, py::arg("code"), py::arg("state"))
      .def_static("refresh", &Keyboard::refresh, "Drops pending pushed and released latches.")
      .def_static("wait", py::overload_cast<Keyboard::KeyCode, Keyboard::KeyState>(&Keyboard::wait), py::arg("code"),
                  py::arg("state") = Keyboard::PUSHED, ReleaseGil(),
                  "Returns once the key reaches state, sleeping meanwhile (other Python threads run).")
      .def_static("wait", py::overload_cast<Keyboard::KeyCode, bool>(&Keyboard::wait), py::arg("code"), py::arg("down"),
                  ReleaseGil())
      .def_static("allReleased", &Keyboard::allReleased, "Whether no key at all is down.");

  py::class_<Mouse> mouse(m, "Mouse", "The mouse facade: the pointer position, the primary button's latched states, and "
                                      "the framework's own pointer cross.");
  py::enum_<Mouse::ButtonCode>(mouse, "ButtonCode")
      .value("PRIMARY", Mouse::PRIMARY)
      .value("SECONDARY", Mouse::SECONDARY)
      .value("TERTIARY", Mouse::TERTIARY)
      .export_values();
  py::enum_<Mouse::ButtonState>(mouse, "ButtonState")
      .value("PRESSED", Mouse::PRESSED)
      .value("PREVIOUS", Mouse::PREVIOUS)
      .value("PUSHED", Mouse::PUSHED)
      .value("RELEASED", Mouse::RELEASED)
      .export_values();
  mouse.def_static("get", &Mouse::get, py::arg("button"), py::arg("state"))
      .def_static("refresh", &Mouse::refresh)
      .def_static("show", &Mouse::show, "Flips draw the pointer cross from now on.")
      .def_static("hide", &Mouse::hide)
      .def_property_static("x", [](py::object) { return int(Mouse::x); }, [](py::object, int v) { Mouse::x = v; },
                           "Pointer x in display pixels; setting it moves the pointer.")
      .def_property_static("y", [](py::object) { return int(Mouse::y); }, [](py::object, int v) { Mouse::y = v; })
      .def_property_static("position", [](py::object) { return Point(Mouse::position); },
                           [](py::object, Point p) { Mouse::position = p; });

  py::class_<InputEvent> event(m, "InputEvent", "A key or button event with the time it arrived.");
  py::enum_<InputEvent::Kind>(event, "Kind")
      .value("KEY_DOWN", InputEvent::KEY_DOWN)
      .value("KEY_UP", InputEvent::KEY_UP)
      .value("BUTTON_DOWN", InputEvent::BUTTON_DOWN)
      .value("BUTTON_UP", InputEvent::BUTTON_UP)
      .export_values();
  event.def_readonly("kind", &InputEvent::kind)
      .def_readonly("code", &InputEvent::code, "The Keyboard.KeyCode for keys, the button number for buttons.")
      .def_readonly("time", &InputEvent::time, "When the event reached the program, on the framework's clock.")
      .def_readonly("serverTime", &InputEvent::serverTime)
      .def("__repr__", [](const InputEvent& e) {
        return "InputEvent(kind=" + std::to_string(int(e.kind)) + ", code=" + std::to_string(e.code) + ")";
      });
  py::class_<TextEvent>(m, "TextEvent", "Typed text with the time the key press arrived.")
      .def_readonly("utf8", &TextEvent::utf8)
      .def_property_readonly("text", [](const TextEvent& e) { return e.utf8; })
      .def_readonly("time", &TextEvent::time)
      .def_readonly("serverTime", &TextEvent::serverTime);

  py::class_<Input>(m, "Input", "The input facade: keyboard and mouse state kept by a background listener.")
      .def_static("initialize", &Input::initialize)
      .def_static("startListener", &Input::startListener)
      .def_static("stopListener", &Input::stopListener, ReleaseGil())
      .def_static("isListening", &Input::isListening)
      .def_static("get", py::overload_cast<Keyboard::KeyCode, Keyboard::KeyState>(&Input::get), py::arg("code"),
                  py::arg("state"))
      .def_static("get", py::overload_cast<Mouse::ButtonCode, Mouse::ButtonState>(&Input::get), py::arg("button"),
                  py::arg("state"))
      .def_static("refresh", &Input::refresh)
      .def_static("setEmergencyChord", &Input::setEmergencyChord, py::arg("on"))
      .def_static("wait", &Input::wait, py::arg("code"), py::arg("state") = Keyboard::PUSHED, ReleaseGil())
      .def_static(
          "nextEvent",
          []() -> py::object {
            InputEvent e{};
            if (!Input::nextEvent(e)) return py::none();
            return py::cast(e);
          },
          "The oldest key or button event not yet read, or None.")
      .def_static("flushEvents", &Input::flushEvents)
      .def_static("droppedEvents", &Input::droppedEvents)
      .def_static(
          "nextText",
          []() -> py::object {
            TextEvent e;
            if (!Input::nextText(e)) return py::none();
            return py::cast(e);
          },
          "The oldest text typed and not yet read (a TextEvent), or None.")
      .def_static("flushText", &Input::flushText);
}

}  // namespace OculomataPython
