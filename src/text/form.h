#pragma once
// A form of questions on the full screen, answered with the mouse and the keyboard, like a
// paper questionnaire: items stacked from the top, each a label and its answer, and a button
// that ends the form once every item is answered. Linux only (it draws text). Main thread only.
//
// Four kinds of item:
//   choice   one of a few options, side by side (wrapping onto more rows when they do not fit)
//   rating   a Likert scale of 2 to 11 points, numbered from 1, with a label at each end
//   slider   a continuous value between two ends, with tick marks at the values given
//   text     a line typed in the keyboard layout in force, with an optional validator
//
// Mouse: a click chooses an option or a point, or focuses a text item; on a slider a click
// sets the value and a drag moves it until the button is released; the wheel scrolls; a click
// on the button ends the form. Keyboard: Tab and Down go to the next item, Shift+Tab and Up to
// the one before; Left and Right change a choice, rating or slider (the first press on one not
// yet answered chooses the first option or point with Right, the last with Left, and the
// slider's middle), Home and End go to its first and last value; the digit keys 1 to 9 (top
// row or keypad) choose a rating's point; Return goes on to the next item, and on the button
// ends the form. In a text item typing inserts at the caret, Left, Right, Home and End move
// it, Back-space and Delete erase, and Return checks the line with the validator: a message
// it gives is shown under the item, in the highlight colour, and the item is asked again.
// Escape throws TextEntryAbandoned (its message says a form was shown).
//
// The form ends only when every item has an answer (a text item's may be empty unless its
// validator refuses that) and every validator accepts its line; the first item that does not
// gets the focus and a message. Items that do not fit on the screen scroll: the item in
// focus is always brought into view. Input that arrived before the onset of the form's first
// frame (Canvas::lastFlipTime after its flip) is dropped: it was not an answer to the form.
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/color.h"
#include "core/rectangle.h"
#include "platform/clock.h"

namespace Oculomata {

class Canvas;
class DataFile;
class Font;
class FormSession;

// A form's colours: its text and outlines, the screen behind it, and the item in focus, the
// answers chosen and the messages. The default is white on black, highlighted in amber.
struct FormStyle {
  // Labels, options, typed text and outlines.
  Color text = Color(1.0, 1.0, 1.0);
  // The whole screen behind the form.
  Color background = Color(0.0, 0.0, 0.0);
  // The focus bar, chosen options, points and the slider's marker, and messages.
  Color highlight = Color(1.0, 0.75, 0.0);
};

// One item's answer.
struct FormAnswer {
  // The answer as text: the option chosen, the rating's point ("1" to the number of points),
  // the slider's value (to a thousandth of its range), or the line typed.
  std::string text;
  // The answer as a number for a rating or a slider (the value text reads as); NaN otherwise.
  double number = std::numeric_limits<double>::quiet_NaN();
  // Whether number holds one.
  bool numeric = false;
  // The option's or point's index from 0 for a choice or a rating; -1 otherwise.
  int index = -1;
  // When the answer was given: the event that last set it (a click, key press or, after a
  // drag, the button's release; for text the last key that edited it, or the Return or
  // button that confirmed a line never edited).
  Clock time{0ULL};
  // Milliseconds from the form's first onset to time.
  double ms = 0;
};

// The answers a form gave, by item name, in the form's order.
class FormAnswers {
public:
  // The answer to the item called name; throws "ARGUMENT ERROR" for a name the form lacks.
  const FormAnswer& at(const std::string& name) const;
  // Whether the form had an item called name.
  bool has(const std::string& name) const;
  // The items' names in the form's order.
  const std::vector<std::string>& names() const { return names_; }
  // The onset of the form's first frame: the origin of every answer's ms.
  Clock shownAt() const { return shownAt_; }
  // Sets, in the row being built, each item's column (its name: the number for a rating or a
  // slider, the text otherwise) and its time column (name + "_ms"), as Form::columns names
  // them; does not commit. An undeclared column throws, as DataFile::set does.
  void record(DataFile& file) const;

private:
  friend class FormSession;
  std::vector<std::string> names_;
  std::map<std::string, FormAnswer> answers_;
  Clock shownAt_{0ULL};
};

// Questions shown full screen and answered with the mouse and the keyboard: choices,
// ratings, sliders and typed lines.
class Form {
public:
  // What a text item's validator gives for a line: an empty string to accept it, or the
  // message the participant is shown.
  using Validator = std::function<std::string(const std::string& line)>;

  // A form drawn in font (which must outlive it) and style.
  explicit Form(const Font& font, const FormStyle& style = FormStyle());

  // The items, in the order they are shown; each returns the form, for chaining. name is the
  // answer's key (not empty, and unique in the form); label is the question shown above the
  // answer. Labels and options must be UTF-8. Throws "ARGUMENT ERROR" for a bad name or
  // argument, "TEXT ERROR" for text that is not UTF-8.
  // One of options (at least one, none empty).
  Form& choice(const std::string& name, const std::string& label, const std::vector<std::string>& options);
  // A point from 1 to points (2 to 11), lowLabel at the first and highLabel at the last.
  Form& rating(const std::string& name, const std::string& label, int points, const std::string& lowLabel,
               const std::string& highLabel);
  // A value from min to max (finite, min below max), with tick marks and their values at
  // ticks (each from min to max).
  Form& slider(const std::string& name, const std::string& label, double min, double max,
               const std::vector<double>& ticks);
  // A typed line; validator, when given, checks it at Return and when the form ends.
  Form& text(const std::string& name, const std::string& label, Validator validator = nullptr);
  // The button's caption ("Done" unless set), UTF-8.
  Form& submitLabel(const std::string& label);

  // Where an item lies on the form's first frame on canvas, in canvas pixels (for tests and
  // tools): a choice's options and a rating's points (each the place a click chooses), a
  // slider's track (its left and right edges are its ends) or a text item's box. Throws
  // "ARGUMENT ERROR" for a name the form lacks.
  std::vector<Rectangle> places(const Canvas& canvas, const std::string& name) const;
  // Where the button lies on the form's first frame, when the form fits on the screen.
  Rectangle buttonPlace(const Canvas& canvas) const;

  // The data-file columns the answers fill: each item's name and name + "_ms", in order.
  std::vector<std::string> columns() const;

  // Shows the form full screen, flipping a frame at a time until it is ended, and returns the
  // answers. The items start unanswered and text items empty on every call. The framework's
  // pointer cross is shown meanwhile, and its switch put back after; the GL state, the
  // canvas's clear colour included, is left as found. Key, button and text events are
  // consumed. Throws TextEntryAbandoned on Escape, "ARGUMENT ERROR" for a form without items,
  // "INPUT ERROR" when the input listener is not running.
  FormAnswers show(Canvas& canvas);

private:
  friend class FormSession;  // one showing of the form
  enum Kind { CHOICE, RATING, SLIDER, TEXT };
  struct Item {
    Kind kind = CHOICE;
    std::string name, label;
    std::vector<std::string> options;  // choice options; rating: low and high labels
    int points = 0;
    double min = 0, max = 1;
    std::vector<double> ticks;
    Validator validator;
  };
  void add(Item item);

  const Font* font_;
  FormStyle style_;
  std::string submit_ = "Done";
  std::vector<Item> items_;
};

}  // namespace Oculomata
