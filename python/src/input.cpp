// Input, Keyboard and Mouse: latched states kept by the background listener, events and
// typed text. The listener never calls into Python.
#include "bindings.h"

namespace OculomataPython {

using namespace Oculomata;

namespace {

// The keys a response call takes: a list of Keyboard.KeyCode values, key names as keyName
// gives them ("space", in any case) or ints, or one of those alone.
std::vector<Keyboard::KeyCode> codesOf(const py::object& keys) {
  // Stays empty when the caller names no key, which waitKeys and getKeys take as any key. Order
  // and duplicates are kept as given.
  std::vector<Keyboard::KeyCode> codes;
  // Converts a single key and appends it. It is shared by the lone-key path and the loop below, so
  // both accept the same types and raise the same errors.
  auto one = [&codes](const py::handle& k) {
    // Names go through keyCode, which raises for an unknown one. In the integer case bool is
    // excluded because Python's bool is a subclass of int: without that test True would pass as
    // key number 1.
    if (py::isinstance<py::str>(k)) codes.push_back(Keyboard::keyCode(k.cast<std::string>()));
    else if (py::isinstance<Keyboard::KeyCode>(k)) codes.push_back(k.cast<Keyboard::KeyCode>());
    else if (py::isinstance<py::int_>(k) && !py::isinstance<py::bool_>(k))
      codes.push_back(static_cast<Keyboard::KeyCode>(k.cast<int>()));  // checked by the call
    else throw py::type_error("a key is a Keyboard.KeyCode, a key name or a key number");
  };
  // None means the same as an empty list.
  if (keys.is_none()) return codes;
  // A lone key must be caught before the loop, above all a string: Python strings are iterable, so
  // "space" would otherwise be read as the five keys "s", "p", "a", "c" and "e". A lone True also
  // enters here, as an int, and is then refused by the conversion.
  if (py::isinstance<py::str>(keys) || py::isinstance<Keyboard::KeyCode>(keys) || py::isinstance<py::int_>(keys)) {
    one(keys);
    return codes;
  }
  // Works with any Python iterable, such as a tuple or a set; an object that can't be iterated
  // raises Python's own TypeError. One bad element raises and discards the whole list.
  for (const py::handle& k : keys) one(k);
  return codes;
}

}  // namespace

// The order of registration matters. Enums come before the functions that use their values as
// defaults, because pybind11 converts a default when the function is defined; Input comes last
// since its wait defaults to Keyboard::PUSHED.
void bindInput(py::module_& m) {
  // No constructor is bound here, so Python can't create a Keyboard; the class serves as a
  // namespace for static functions and key constants. The same holds for Mouse and Input.
  py::class_<Keyboard> keyboard(m, "Keyboard", "The keyboard facade: fixed key numbers, four questions, and waits.");
  py::enum_<Keyboard::KeyCode> codes(keyboard, "KeyCode", "The fixed key numbers.");
  // Pairs each Python name with its C++ value for the loop below. A key missing from this table
  // has no named member in Python, and a repeated name makes pybind11 raise while the module
  // loads.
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
      {"PAD_EQUAL", Keyboard::PAD_EQUAL}, {"PAD_CLEAR", Keyboard::PAD_CLEAR}, {"BACKSPACE", Keyboard::BACKSPACE},
      {"F1", Keyboard::F1}, {"F2", Keyboard::F2}, {"F3", Keyboard::F3}, {"F4", Keyboard::F4}, {"F5", Keyboard::F5},
      {"F6", Keyboard::F6}, {"F7", Keyboard::F7}, {"F8", Keyboard::F8}, {"F9", Keyboard::F9},
      {"F10", Keyboard::F10}, {"F11", Keyboard::F11}, {"F12", Keyboard::F12}, {"TAB", Keyboard::TAB},
      {"DELETE", Keyboard::DELETE}, {"HOME", Keyboard::HOME}, {"END", Keyboard::END},
      {"PAGE_UP", Keyboard::PAGE_UP}, {"PAGE_DOWN", Keyboard::PAGE_DOWN}, {"EQUAL", Keyboard::EQUAL},
      {"QUOTE", Keyboard::QUOTE}, {"BACKSLASH", Keyboard::BACKSLASH}, {"GRAVE", Keyboard::GRAVE}};
  for (const auto& k : keys) codes.value(k.first, k.second);
  // Copies the members into the enclosing class, so Keyboard.SPACE works as well as
  // Keyboard.KeyCode.SPACE.
  codes.export_values();
  // Mouse has a separate enum with the same four names. They don't clash, because each set is
  // exported into its own class, and their differing types let Input.get tell a key question from
  // a button question.
  py::enum_<Keyboard::KeyState>(keyboard, "KeyState",
                                "PRESSED: down now. PREVIOUS: down at the update before. PUSHED / RELEASED: latches, "
                                "cleared by the query that reports them.")
      .value("PRESSED", Keyboard::PRESSED)
      .value("PREVIOUS", Keyboard::PREVIOUS)
      .value("PUSHED", Keyboard::PUSHED)
      .value("RELEASED", Keyboard::RELEASED)
      .export_values();
  // A plain attribute, set once when the module loads.
  keyboard.attr("KEY_COUNT") = Keyboard::kKeyCount;
  // The two forms of wait are told apart by the type of the second argument: a KeyState selects
  // the first and a Python bool the second. With the key alone the first one applies, waiting for
  // PUSHED. Both release the interpreter lock, as a wait that held it would stop all other Python
  // threads. The function getKey is a second name for get.
  keyboard.def_static("keyName", &Keyboard::keyName, py::arg("code"),
                      "The key's name: its enum name in lower case (\"a\", \"space\", \"page_up\", \"pad_5\"), "
                      "the main digits as the digit (\"1\"). Raises \"ARGUMENT ERROR\" for a code that names no key.")
      .def_static("keyCode", &Keyboard::keyCode, py::arg("name"),
                  "The code of a name keyName gives, in any letter case; raises \"ARGUMENT ERROR\" for an unknown name.")
      .def_static("get", &Keyboard::get, py::arg("code"), py::arg("state"), "Answers one question about one key; never blocks.")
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
  // Buttons have their own enum, so a key code passed where a button is expected raises a
  // TypeError instead of being read as a button number.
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
  // The positions are static properties, so Mouse.x = 5 on the class itself runs the setter
  // instead of replacing the attribute. The unused py::object parameter is the class, which
  // pybind11 passes to static accessors. The getters convert to int and Point, so Python receives
  // a value as it was at the time of reading, one that doesn't follow the pointer; changing a
  // Point that was read does not move it either.
  mouse.def_static("get", &Mouse::get, py::arg("button"), py::arg("state"))
      .def_static("refresh", &Mouse::refresh)
      .def_static("show", &Mouse::show, "Flips draw the pointer cross from now on.")
      .def_static("hide", &Mouse::hide)
      .def_property_static("x", [](py::object) { return int(Mouse::x); }, [](py::object, int v) { Mouse::x = v; },
                           "Pointer x in display pixels; setting it moves the pointer.")
      .def_property_static("y", [](py::object) { return int(Mouse::y); }, [](py::object, int v) { Mouse::y = v; })
      .def_property_static("position", [](py::object) { return Point(Mouse::position); },
                           [](py::object, Point p) { Mouse::position = p; });

  // No constructor is bound, and the fields are read-only: Python gets events from nextEvent and
  // can't alter them.
  py::class_<InputEvent> event(m, "InputEvent", "A key or button event with the time it arrived.");
  py::enum_<InputEvent::Kind>(event, "Kind")
      .value("KEY_DOWN", InputEvent::KEY_DOWN)
      .value("KEY_UP", InputEvent::KEY_UP)
      .value("BUTTON_DOWN", InputEvent::BUTTON_DOWN)
      .value("BUTTON_UP", InputEvent::BUTTON_UP)
      .export_values();
  // The meaning of code depends on kind, so callers should look at kind first. It arrives as a
  // plain number, not as a Keyboard.KeyCode, since the same field also carries button numbers.
  event.def_readonly("kind", &InputEvent::kind)
      .def_readonly("code", &InputEvent::code, "The Keyboard.KeyCode for keys, the button number for buttons.")
      .def_readonly("time", &InputEvent::time, "When the event reached the program, on the framework's clock.")
      .def_readonly("serverTime", &InputEvent::serverTime)
      .def("__repr__", [](const InputEvent& e) {
        // Shows the kind as its number, not its enum name.
        return "InputEvent(kind=" + std::to_string(int(e.kind)) + ", code=" + std::to_string(e.code) + ")";
      });
  // Both utf8 and text give the same Python str: pybind11 decodes a std::string as UTF-8 on the
  // way out, so neither yields bytes, and text that isn't valid UTF-8 would raise on access.
  py::class_<TextEvent>(m, "TextEvent", "Typed text with the time the key press arrived.")
      .def_readonly("utf8", &TextEvent::utf8)
      .def_property_readonly("text", [](const TextEvent& e) { return e.utf8; })
      .def_readonly("time", &TextEvent::time)
      .def_readonly("serverTime", &TextEvent::serverTime);

  // After a time-out the object is still complete, with UNBOUND as key and an empty name, so
  // callers should test timedOut before they use the key.
  py::class_<KeyResponse>(m, "KeyResponse", "A timed response from Input.waitKeys or Input.getKeys.")
      .def_readonly("key", &KeyResponse::key, "The key pressed; Keyboard.UNBOUND after a time-out.")
      .def_readonly("name", &KeyResponse::name, "Keyboard.keyName(key); empty after a time-out.")
      .def_readonly("time", &KeyResponse::time,
                    "The press event's own time stamp; after a time-out, when the wait gave up.")
      .def_readonly("rtMs", &KeyResponse::rtMs,
                    "time less the wait's since, in ms (getKeys: since the previous waitKeys or getKeys returned).")
      .def_readonly("timedOut", &KeyResponse::timedOut, "No press came in time (waitKeys only).")
      .def("__repr__", [](const KeyResponse& r) {
        // Handled first because the name is empty after a time-out, and the general form would
        // print nothing before the comma.
        if (r.timedOut) return "KeyResponse(timedOut, rtMs=" + std::to_string(r.rtMs) + ")";
        return "KeyResponse(" + r.name + ", rtMs=" + std::to_string(r.rtMs) + ")";
      });

  // Overloads of get are chosen by the enum types of their arguments. The calls stopListener, wait
  // and waitKeys let go of the interpreter lock while they run; the others bound here keep it.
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
            // Filled in by nextEvent, which returns false when there is nothing to read. That
            // becomes None, so a Python loop can drain the queue by calling until None comes back.
            // The cast copies the local event, so the Python object stays valid after this
            // function returns.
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
            // Same pattern as nextEvent: a false result becomes None, and otherwise Python
            // receives its own copy.
            TextEvent e;
            if (!Input::nextText(e)) return py::none();
            return py::cast(e);
          },
          "The oldest text typed and not yet read (a TextEvent), or None.")
      .def_static("flushText", &Input::flushText)
      .def_static(
          "waitKeys",
          [](const py::object& keys, double timeoutMs, const py::object& since) {
            // Must be finished before the lock is released, as it reads Python objects. From here
            // on the wait uses only this C++ vector.
            const std::vector<Keyboard::KeyCode> codes = codesOf(keys);
            // Without since, the two-argument call is used, so the time is counted from the call
            // itself.
            if (since.is_none()) {
              // Lets other Python threads run during the wait. It is destroyed when this scope is
              // left, so the lock is held again before pybind11 converts the response to a Python
              // object.
              py::gil_scoped_release release;
              return Input::waitKeys(codes, timeoutMs);
            }
            // Tested while the lock is still held, since raising a Python error needs it.
            if (!py::isinstance<Clock>(since)) throw py::type_error("since is a Clock, such as canvas.lastFlipTime()");
            // A copy, so that the wait doesn't read a Clock owned by Python while another thread
            // may be changing it. The time-out also counts from this clock: with timeoutMs = 500
            // and a since 200 ms in the past, about 300 ms of waiting remain.
            const Clock from = since.cast<Clock>();
            // Comes after the cast above, the last step that touches a Python object.
            py::gil_scoped_release release;
            return Input::waitKeys(codes, timeoutMs, from);
          },
          py::arg("keys") = py::list(), py::arg("timeoutMs") = -1.0, py::arg("since") = py::none(),
          "The first press of one of keys (any key when empty) at or after since (the call when None), as a "
          "KeyResponse: rtMs counts from since, and the time-out (ms; below 0 none) ends timeoutMs after it, "
          "giving timedOut. Keys are Keyboard.KeyCode values or names (\"space\"). Events passed over are dropped; "
          "what follows the press stays for nextEvent. Sleeps meanwhile (other Python threads run) and draws "
          "nothing. Raises \"ARGUMENT ERROR\" for a bad key or a NaN time-out, \"INPUT ERROR\" without a listener "
          "and without a time-out.")
      .def_static(
          "getKeys", [](const py::object& keys) { return Input::getKeys(codesOf(keys)); },
          py::arg("keys") = py::list(),
          "The presses of keys (any key when empty) queued since the last read of the queue, oldest first, as "
          "KeyResponses whose rtMs counts from the end of the previous waitKeys or getKeys. Never blocks.");
}

}  // namespace OculomataPython
