// Form: the items are laid out afresh every frame (the font caches the text it measures), in
// content coordinates that scroll by a vertical offset; the clickable places of the frame on
// the screen are kept, so that a click answers what the participant saw. Typed text and key
// and button events are taken in the order they arrived, as askText takes them.
#include "text/form.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <set>
#include <sstream>
#include <typeinfo>

#include "canvas/canvas.h"
#include "core/exception.h"
#include "experiment/data_file.h"
#include "input/input.h"
#include "text/ask_text.h"
#include "text/font.h"
#include "text/kept_colours.h"
#include "text/line_editing.h"
#include "text/utf8.h"

namespace Oculomata {

namespace {

// Put by check() under a choice, rating or slider that has no answer yet; a text item gets its
// validator's words instead.
const char* const kUnanswered = "Please answer this question.";

// The decoded text is thrown away: this is a test, made while the form is built, so that a bad
// string fails there and not in the middle of a show.
void checkUtf8(const std::string& s) {
  std::u32string decoded;
  size_t bad = 0;
  if (!decodeUtf8(s, decoded, bad))
    throw Exception(typeid(Form), "TEXT ERROR", "Form: invalid UTF-8 at byte " + std::to_string(bad));
}

// Being noreturn, it lets at() use its iterator after the test, and places() end without a return.
[[noreturn]] void argumentError(const std::string& message) {
  throw Exception(typeid(Form), "ARGUMENT ERROR", "Form: " + message);
}

// A string without a point is returned as it is, so "100" keeps its zeros. Otherwise "2.50"
// becomes "2.5" and "3.00" becomes "3"; the point itself stops the loop.
std::string trimmed(std::string s) {
  if (s.find('.') == std::string::npos) return s;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// The classic locale keeps the decimal point a '.' whatever locale the program has set. A value
// that rounds to zero from below loses its sign: -0.001 at two decimals gives "0.00", not "-0.00".
std::string decimalText(double v, int decimals) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.setf(std::ios::fixed);
  out.precision(decimals);
  out << v;
  std::string s = out.str();
  if (s == "-0" || s.find_first_not_of("-0.") == std::string::npos) s.erase(0, s[0] == '-' ? 1 : 0);
  return s;
}

// Reads back what decimalText wrote, so it must use the same locale.
double readDecimal(const std::string& s) {
  std::istringstream in(s);
  in.imbue(std::locale::classic());
  double v = 0;
  in >> v;
  return v;
}

// A tick's value as a short label: the fewest decimals (up to six) that show it.
std::string tickText(double v) {
  // For 0.25, no decimals and one decimal both miss the value, and two give "0.25", which is
  // returned. The tolerance grows with the value above 1, as the rounding error of a double does.
  for (int d = 0; d < 6; ++d) {
    const std::string s = decimalText(v, d);
    if (std::fabs(readDecimal(s) - v) <= 1e-9 * std::max(1.0, std::fabs(v))) return s;
  }
  // A value such as 1/3 passes no test above and is cut to "0.333333".
  return decimalText(v, 6);
}

// The outline of r, t pixels thick, inside it.
void outline(const Canvas& canvas, const Rectangle& r, const Color& c, double t = 2) {
  // Rectangles include their last pixel, hence the - 1 and + 1: with t = 2 and top = 10 the upper
  // bar fills rows 10 and 11.
  canvas.rect(Rectangle(r.left, r.top, r.right, r.top + t - 1), c);
  canvas.rect(Rectangle(r.left, r.bottom - t + 1, r.right, r.bottom), c);
  canvas.rect(Rectangle(r.left, r.top, r.left + t - 1, r.bottom), c);
  canvas.rect(Rectangle(r.right - t + 1, r.top, r.right, r.bottom), c);
}

// Both edges count as inside, because the rectangles are pixel-inclusive.
bool inside(const Rectangle& r, double x, double y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// Takes a rectangle from content to screen coordinates when dy is minus the scroll.
Rectangle shifted(const Rectangle& r, double dy) { return Rectangle(r.left, r.top + dy, r.right, r.bottom + dy); }

// Puts the framework's pointer cross back as it was.
struct PointerShown {
  // Initialised before the constructor's body runs, so it holds the state from before
  // Mouse::show(). The destructor restores it also when Escape leaves the form by an exception.
  bool was = Mouse::show_local_pointer_;
  PointerShown() { Mouse::show(); }
  ~PointerShown() { Mouse::show_local_pointer_ = was; }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Answers

const FormAnswer& FormAnswers::at(const std::string& name) const {
  auto it = answers_.find(name);
  if (it == answers_.end()) argumentError("no item is called \"" + name + "\"");
  return it->second;
}

bool FormAnswers::has(const std::string& name) const { return answers_.count(name) != 0; }

// Writes two values per item, in the order the items were added and under the names columns()
// gives. Ratings and sliders go in as numbers, choices and text lines as text.
void FormAnswers::record(DataFile& file) const {
  for (const std::string& name : names_) {
    const FormAnswer& a = answers_.at(name);
    if (a.numeric)
      file.set(name, a.number);
    else
      file.set(name, a.text);
    file.set(name + "_ms", a.ms);
  }
}

// ---------------------------------------------------------------------------------------------
// Building

Form::Form(const Font& font, const FormStyle& style) : font_(&font), style_(style) {}

// The common way in for the four kinds of item. Names must differ because the answers are kept in
// a map by name, where a second item would overwrite the first. The checks come before the push,
// so a refused item leaves the form unchanged.
void Form::add(Item item) {
  if (item.name.empty()) argumentError("an item's name is empty");
  for (const Item& other : items_)
    if (other.name == item.name) argumentError("two items are called \"" + item.name + "\"");
  checkUtf8(item.name);
  checkUtf8(item.label);
  for (const std::string& o : item.options) checkUtf8(o);
  items_.push_back(std::move(item));
}

Form& Form::choice(const std::string& name, const std::string& label, const std::vector<std::string>& options) {
  if (options.empty()) argumentError("the choice \"" + name + "\" has no options");
  for (const std::string& o : options)
    if (o.empty()) argumentError("the choice \"" + name + "\" has an empty option");
  Item item;
  item.kind = CHOICE;
  item.name = name;
  item.label = label;
  item.options = options;
  add(std::move(item));
  return *this;
}

Form& Form::rating(const std::string& name, const std::string& label, int points, const std::string& lowLabel,
                   const std::string& highLabel) {
  // Two points at least: layout() divides the width by points - 1.
  if (points < 2 || points > 11) argumentError("the rating \"" + name + "\" needs 2 to 11 points");
  Item item;
  item.kind = RATING;
  item.name = name;
  item.label = label;
  // A rating has no options of its own, so this field carries its two end labels; draw() reads
  // them as options[0] and options[1].
  item.options = std::vector<std::string>{lowLabel, highLabel};
  item.points = points;
  add(std::move(item));
  return *this;
}

Form& Form::slider(const std::string& name, const std::string& label, double min, double max,
                   const std::vector<double>& ticks) {
  // The strict order keeps max - min above zero, which the slider's step, track and ticks are
  // divided by.
  if (!std::isfinite(min) || !std::isfinite(max) || !(min < max))
    argumentError("the slider \"" + name + "\" needs finite ends, the first below the second");
  // Written as a negated test so that a NaN tick, which fails both comparisons, is refused too.
  for (double t : ticks)
    if (!(t >= min && t <= max)) argumentError("a tick of the slider \"" + name + "\" lies outside its ends");
  Item item;
  item.kind = SLIDER;
  item.name = name;
  item.label = label;
  item.min = min;
  item.max = max;
  item.ticks = ticks;
  add(std::move(item));
  return *this;
}

Form& Form::text(const std::string& name, const std::string& label, Validator validator) {
  Item item;
  item.kind = TEXT;
  item.name = name;
  item.label = label;
  // May be empty: check() then takes whatever line was typed, an empty one included.
  item.validator = std::move(validator);
  add(std::move(item));
  return *this;
}

Form& Form::submitLabel(const std::string& label) {
  checkUtf8(label);
  if (label.empty()) argumentError("the button's caption is empty");
  submit_ = label;
  return *this;
}

// The same names in the same order as record() sets them; the two must be changed together.
std::vector<std::string> Form::columns() const {
  std::vector<std::string> out;
  for (const Item& item : items_) {
    out.push_back(item.name);
    out.push_back(item.name + "_ms");
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Showing

namespace {

// One item while the form is shown.
struct ItemState {
  // While this is false, index and value hold no answer and must not be read as one.
  bool set = false;    // a choice, point or value is chosen
  // Counted from 0, so a rating's point 3 is index 2.
  int index = -1;      // the option or point
  double value = 0;    // the slider's value, on its grid
  std::string line;    // a text item's line
  // An offset in bytes into line, not a count of characters: it is passed straight to insert() and
  // substr().
  size_t caret = 0;
  bool edited = false;  // the line changed since the form was shown
  // When the answer was last given or changed; answerOf() turns it into milliseconds from the
  // first frame.
  Clock time{0ULL};
  std::string message;  // the validator's or the form's, under the item
};

// Where one item lies in content coordinates, and its clickable places.
struct ItemBox {
  // bottom is one past the last row, unlike the bottom of a Rectangle, which is the last row
  // itself.
  double top = 0, bottom = 0;
  std::vector<Rectangle> targets;  // options or points
  Rectangle area;                  // the slider's clickable band; the text item's box
  double trackLeft = 0, trackRight = 0;
};

}  // namespace

// The state of one show: what is answered, the focus, the scroll, and the last frame's layout.
class FormSession {
public:
  FormSession(const Form& form, const Canvas& canvas)
      : form_(form), font_(*form.font_), style_(form.style_), states_(form.items_.size()) {
    // Rounded up to a whole pixel, so that rows stacked by this height are not set closer than the
    // font asks.
    L_ = std::ceil(font_.lineHeight());
    W_ = canvas.getWidth();
    H_ = canvas.getHeight();
    margin_ = std::round(H_ * 0.06);
    x0_ = std::round(W_ * 0.1);
    cw_ = std::round(W_ * 0.8);
    // The side of a choice's or rating's square mark, from which the gaps around it also follow. A
    // line height of 20 gives 12; one of 10 would give 6 and is raised to 8.
    s_ = std::max(8.0, std::round(L_ * 0.6));
  }

  FormAnswers run(Canvas& canvas);
  // The first frame's places of item i, or of the button for count().
  std::vector<Rectangle> placesOf(int i) {
    // A new session has no boxes until this runs. With no answers, no messages and no scroll yet,
    // the places are those of a form just shown.
    layout();
    if (i == count()) return {button_};
    const ItemBox& box = boxes_[i];
    switch (form_.items_[i].kind) {
      case Form::SLIDER: {
        // The same sum as in draw(), so that the two-pixel track returned here is the one drawn. A
        // value's x can be interpolated between its ends.
        const double mid = std::round(box.area.top + L_ / 2);
        return {Rectangle(box.trackLeft, mid - 1, box.trackRight, mid)};
      }
      case Form::TEXT: return {box.area};
      default: return box.targets;
    }
  }

private:
  using Item = Form::Item;
  int count() const { return static_cast<int>(form_.items_.size()); }  // the button is item count()
  // measure() gives the last pixel covered, so one is added to make a width.
  double advance(const std::string& t) const { return t.empty() ? 0 : font_.measure(t).right + 1; }
  // The slider's grid: a thousandth of its range.
  double sliderStep(const Item& it) const { return (it.max - it.min) / 1000; }
  // As many decimals as the step's size calls for. From 0 to 100 the step is 0.1 and gives one;
  // from 0 to 5000 it is 5 and gives none. The small subtraction keeps a logarithm that comes out
  // a hair above a whole number from adding a decimal.
  int sliderDecimals(const Item& it) const {
    return std::max(0, static_cast<int>(std::ceil(-std::log10(sliderStep(it)) - 1e-9)));
  }

  void layout();
  void draw(Canvas& canvas);
  void handleKey(const InputEvent& e);
  void handleText(const TextEvent& t);
  void handleButton(const InputEvent& e);
  void setSliderFromX(int i, double x, Clock when);
  void setSlider(int i, double v, Clock when);
  void choose(int i, int index, Clock when);
  void focus(int i);
  void confirm(int i, Clock when);
  bool check(int i, Clock when);
  void submit(Clock when);
  void keepFocusInView();
  FormAnswer answerOf(int i) const;

  // These references are not owned: the form, its font and its style must outlive the session.
  const Form& form_;
  const Font& font_;
  const FormStyle& style_;
  std::vector<ItemState> states_;
  // Rebuilt by layout() before each frame is drawn; clicks are tested against these boxes until
  // the next frame.
  std::vector<ItemBox> boxes_;
  Rectangle button_;
  double contentHeight_ = 0;
  // Pixel measures fixed by the constructor: line height, canvas width and height, margin, the
  // content's left edge and width, and the side of a mark.
  double L_, W_, H_, margin_, x0_, cw_, s_;
  // From 0 to count(), where count() stands for the button. Test for it before using this as an
  // index into the items.
  int focus_ = 0;
  // Asks keepFocusInView() to scroll to the focus once. The wheel does not set it, so a
  // participant can scroll away from the focused item without being pulled back on the next frame.
  bool focusMoved_ = true;
  double scroll_ = 0;
  int dragging_ = -1;  // the slider being dragged
  bool done_ = false;
  Clock shownAt_{0ULL};
};

// Walks down the content with y as the top of the next free row, giving each item its box and then
// placing the button. draw() relies on the same row heights, so a change to one needs the other.
void FormSession::layout() {
  boxes_.assign(form_.items_.size(), ItemBox());
  TextLayout wrapped;
  wrapped.wrapWidth = cw_;
  double y = margin_;
  const double gap = std::round(L_ * 0.3);
  for (int i = 0; i < count(); ++i) {
    const Item& it = form_.items_[i];
    ItemBox& box = boxes_[i];
    box.top = y;
    // The outer size of glyphs() is the number of lines after wrapping, so a long label pushes its
    // controls down by as many rows.
    if (!it.label.empty()) y += L_ * font_.glyphs(it.label, wrapped).size() + gap;
    switch (it.kind) {
      case Form::CHOICE: {
        double x = x0_;
        for (const std::string& o : it.options) {
          // Mark, half a mark's gap, then the option's text: with a mark of 12, a text 100 pixels
          // wide takes 118.
          const double w = s_ * 1.5 + advance(o);
          // The first test keeps an option wider than the whole row on the row it is on; without
          // it such an option at the left edge would leave an empty row above itself.
          if (x > x0_ && x + w > x0_ + cw_) {
            x = x0_;
            y += L_ * 1.2;
          }
          box.targets.emplace_back(x, y, x + w, y + L_ - 1);
          x += w + s_ * 1.5;
        }
        y += L_;
        break;
      }
      case Form::RATING: {
        // The points span the middle 80% of the width. With a left edge of 100, a width of 800 and
        // five points, they sit 160 apart at 180, 340, 500, 660 and 820.
        const double a = x0_ + cw_ * 0.1, b = x0_ + cw_ * 0.9, d = (b - a) / (it.points - 1);
        // Half a target's width: up to half a line, reduced where points are close so that
        // neighbours keep a gap, but never less than slightly more than the mark's own half.
        const double half = std::max(s_ * 0.6, std::min(d / 2 - 2, L_ * 0.5));
        for (int p = 0; p < it.points; ++p) {
          const double cx = std::round(a + p * d);
          // The target covers the mark's row and the number's row below it. The third row, added
          // to y afterwards, holds the end labels and is not a target.
          box.targets.emplace_back(cx - half, y, cx + half, y + 2 * L_ - 1);
        }
        y += 3 * L_;
        break;
      }
      case Form::SLIDER:
        box.trackLeft = std::round(x0_ + cw_ * 0.1);
        box.trackRight = std::round(x0_ + cw_ * 0.9);
        // Reaches one mark's side past the track at both ends, so the extreme values are easier to
        // hit; setSliderFromX() clamps the excess.
        box.area = Rectangle(box.trackLeft - s_, y, box.trackRight + s_, y + L_ - 1);
        y += it.ticks.empty() ? L_ : 2 * L_;
        break;
      case Form::TEXT:
        box.area = Rectangle(x0_, y, x0_ + cw_ - 1, y + std::round(L_ * 1.4) - 1);
        y = box.area.bottom + 1;
        break;
    }
    // A message takes room in the layout, so the items below move down when it appears and back up
    // when it is cleared.
    if (!states_[i].message.empty()) y += gap + L_ * font_.glyphs(states_[i].message, wrapped).size();
    box.bottom = y;
    y += std::round(L_ * 0.9);
  }
  const double bw = advance(form_.submit_) + 2 * L_, bh = std::round(L_ * 1.4);
  button_ = Rectangle(std::round((W_ - bw) / 2), y, std::round((W_ + bw) / 2), y + bh - 1);
  contentHeight_ = button_.bottom + 1 + margin_;
}

void FormSession::keepFocusInView() {
  if (contentHeight_ <= H_) {
    scroll_ = 0;
    return;
  }
  // After the first frame's request, this runs again when focus() has been called, and not for a
  // mere wheel scroll.
  if (focusMoved_) {
    const double top = (focus_ < count() ? boxes_[focus_].top : button_.top) - margin_;
    const double bottom = (focus_ < count() ? boxes_[focus_].bottom : button_.bottom) + margin_;
    if (top < scroll_) scroll_ = top;
    // The min favours the top of an item too tall for the canvas. With a height of 800, no scroll
    // and an item from 900 to 1100, margins included, the scroll becomes min(900, 300) = 300,
    // which just shows its bottom.
    if (bottom > scroll_ + H_) scroll_ = std::min(top, bottom - H_);
    focusMoved_ = false;
  }
  // Needed on each frame, because a cleared message can shorten the content and leave the scroll
  // past its end.
  scroll_ = std::max(0.0, std::min(scroll_, contentHeight_ - H_));
}

void FormSession::draw(Canvas& canvas) {
  canvas.clear(style_.background, Canvas::BACK);
  const double dy = -scroll_;
  const Color& ink = style_.text;
  const Color& hi = style_.highlight;
  TextLayout wrapped;
  wrapped.wrapWidth = cw_;
  TextLayout middle;
  middle.anchor = TextLayout::MIDDLE;
  for (int i = 0; i < count(); ++i) {
    const Item& it = form_.items_[i];
    const ItemState& st = states_[i];
    const ItemBox& box = boxes_[i];
    // Items wholly off the canvas are skipped; their boxes stay valid for the scroll.
    if (box.bottom + dy < 0 || box.top + dy > H_) continue;
    if (i == focus_) canvas.rect(Rectangle(x0_ - 20, box.top + dy, x0_ - 15, box.bottom + dy - 1), hi);
    if (!it.label.empty()) canvas.text(font_, it.label, x0_, box.top + dy, ink, wrapped);
    switch (it.kind) {
      case Form::CHOICE:
        for (size_t o = 0; o < it.options.size(); ++o) {
          const Rectangle t = shifted(box.targets[o], dy);
          const double mid = std::round((t.top + t.bottom) / 2);
          const Rectangle mark(t.left, mid - s_ / 2, t.left + s_ - 1, mid + s_ / 2 - 1);
          // Filled before the outline is drawn, so that the outline stays visible over the fill.
          if (st.set && st.index == static_cast<int>(o)) canvas.rect(mark, hi);
          outline(canvas, mark, ink);
          canvas.text(font_, it.options[o], t.left + s_ * 1.5, mid, ink, middle);
        }
        break;
      case Form::RATING: {
        TextLayout centred = middle;
        centred.align = TextLayout::CENTER;
        for (int p = 0; p < it.points; ++p) {
          const Rectangle t = shifted(box.targets[p], dy);
          // The centre of the target's first row; the number goes one line lower, in its second.
          const double cx = std::round((t.left + t.right) / 2), mid = std::round(t.top + L_ / 2);
          const Rectangle mark(cx - s_ / 2, mid - s_ / 2, cx + s_ / 2 - 1, mid + s_ / 2 - 1);
          if (st.set && st.index == p) canvas.rect(mark, hi);
          outline(canvas, mark, ink);
          canvas.text(font_, std::to_string(p + 1), cx, mid + L_, ink, centred);
        }
        TextLayout low = middle, high = middle;
        high.align = TextLayout::RIGHT;
        const Rectangle first = shifted(box.targets.front(), dy), last = shifted(box.targets.back(), dy);
        // The middle of the third row, which layout() kept for the end labels.
        const double row = std::round(first.top + 2.5 * L_);
        if (!it.options[0].empty()) canvas.text(font_, it.options[0], first.left, row, ink, low);
        if (!it.options[1].empty()) canvas.text(font_, it.options[1], last.right, row, ink, high);
        break;
      }
      case Form::SLIDER: {
        const Rectangle band = shifted(box.area, dy);
        const double mid = std::round(band.top + L_ / 2);
        canvas.rect(Rectangle(box.trackLeft, mid - 1, box.trackRight, mid), ink);
        TextLayout under;
        under.align = TextLayout::CENTER;
        for (double t : it.ticks) {
          // Linear along the track: for a range of 0 to 100 on a track from 180 to 820, a tick at
          // 25 falls on 180 + 0.25 * 640 = 340.
          const double tx = std::round(box.trackLeft + (t - it.min) / (it.max - it.min) * (box.trackRight - box.trackLeft));
          canvas.rect(Rectangle(tx - 1, mid - s_ / 2, tx, mid + s_ / 2), ink);
          canvas.text(font_, tickText(t), tx, band.bottom + 1, ink, under);
        }
        // No handle is shown until a value is set, so an unanswered slider does not look answered.
        if (st.set) {
          const double vx = std::round(box.trackLeft + (st.value - it.min) / (it.max - it.min) *
                                                           (box.trackRight - box.trackLeft));
          canvas.rect(Rectangle(vx - 3, mid - s_ / 2 - 3, vx + 3, mid + s_ / 2 + 3), hi);
        }
        break;
      }
      case Form::TEXT: {
        const Rectangle r = shifted(box.area, dy);
        outline(canvas, r, i == focus_ ? hi : ink);
        // Centres the font's full height in the box. With an ascent of 16 and a descent of 4 the
        // baseline lies 6 below the centre, leaving 10 pixels on either side.
        const double baseline = std::round((r.top + r.bottom) / 2 + (font_.ascent() - font_.descent()) / 2);
        TextLayout atBaseline;
        atBaseline.anchor = TextLayout::BASELINE;
        const double left = r.left + s_ / 2;
        if (!st.line.empty()) canvas.text(font_, st.line, left, baseline, ink, atBaseline);
        if (i == focus_) {
          // The caret follows the measured width of the bytes before it, so it moves with the
          // glyphs and not by a fixed step.
          const double cx = left + advance(st.line.substr(0, st.caret)) + (st.caret > 0 ? 1 : 0);
          canvas.rect(Rectangle(cx, baseline - font_.ascent(), cx + 1, baseline + font_.descent()), ink);
        }
        break;
      }
    }
    // Counted back from the box's bottom, where layout() made room for it as the last thing in the
    // item.
    if (!st.message.empty())
      canvas.text(font_, st.message, x0_, box.bottom + dy - L_ * font_.glyphs(st.message, wrapped).size(), hi,
                   wrapped);
  }
  const Rectangle b = shifted(button_, dy);
  TextLayout centred;
  centred.align = TextLayout::CENTER;
  centred.anchor = TextLayout::MIDDLE;
  if (focus_ == count()) canvas.rect(b, hi);
  outline(canvas, b, focus_ == count() ? hi : ink);
  canvas.text(font_, form_.submit_, std::round((b.left + b.right) / 2), std::round((b.top + b.bottom) / 2),
               focus_ == count() ? style_.background : ink, centred);
}

// An index past either end is clamped, so moving on from the button or back from the first item
// stays put. The caret goes to the line's end when the focus arrives from elsewhere; focusing the
// same text item again leaves it where it was.
void FormSession::focus(int i) {
  i = std::max(0, std::min(i, count()));
  if (i != focus_) {
    focus_ = i;
    if (i < count() && form_.items_[i].kind == Form::TEXT) states_[i].caret = states_[i].line.size();
  }
  // Set even when the focus stays, so that an item scrolled out of sight comes back into view.
  focusMoved_ = true;
}

// Choosing again replaces the time, even for the same option: the answer is dated by the last
// choice.
void FormSession::choose(int i, int index, Clock when) {
  ItemState& st = states_[i];
  st.set = true;
  st.index = index;
  st.time = when;
  st.message.clear();
}

void FormSession::setSlider(int i, double v, Clock when) {
  const Item& it = form_.items_[i];
  v = std::max(it.min, std::min(it.max, v));
  const double step = sliderStep(it);
  // Snaps to the grid counted from min. The second clamp is there because the product can land
  // slightly outside the range through rounding.
  v = std::max(it.min, std::min(it.max, it.min + std::round((v - it.min) / step) * step));
  ItemState& st = states_[i];
  st.set = true;
  // Going through the text strips the noise of the multiplication. From 0 to 100, 33.337 snaps to
  // step 333 and is kept as the double nearest 33.3, so that the stored number and the answer's
  // text agree.
  st.value = readDecimal(decimalText(v, sliderDecimals(it)));
  st.time = when;
  st.message.clear();
}

void FormSession::setSliderFromX(int i, double x, Clock when) {
  const Item& it = form_.items_[i];
  const ItemBox& box = boxes_[i];
  // Below 0 or above 1 when the pointer is beyond the track, as in a drag past its end; clamped on
  // the next line.
  const double f = (x - box.trackLeft) / (box.trackRight - box.trackLeft);
  setSlider(i, it.min + std::max(0.0, std::min(1.0, f)) * (it.max - it.min), when);
}

// Whether item i has an answer the form can take; gives it its message when not.
bool FormSession::check(int i, Clock when) {
  const Item& it = form_.items_[i];
  ItemState& st = states_[i];
  if (it.kind != Form::TEXT) {
    if (!st.set) st.message = kUnanswered;
    return st.set;
  }
  // Run afresh at each check; an empty string means the line is accepted and also clears an
  // earlier message.
  st.message = it.validator ? it.validator(st.line) : std::string();
  if (!st.message.empty()) {
    // This text comes from the caller's function during the show, so it has not been through
    // add()'s check.
    checkUtf8(st.message);
    return false;
  }
  // A line never typed in has no time of its own and takes that of the confirmation. An edited one
  // keeps the time of its last edit.
  if (!st.edited) st.time = when;
  return true;
}

void FormSession::confirm(int i, Clock when) {
  if (i == count()) {
    submit(when);
    return;
  }
  // An item that is refused keeps the focus and shows its message. After the last item, i + 1 is
  // the button.
  if (check(i, when)) focus(i + 1);
}

// Stops at the first item that fails and takes the focus there; later items are not checked and
// get no message yet. The form is done when none fails.
void FormSession::submit(Clock when) {
  for (int i = 0; i < count(); ++i)
    if (!check(i, when)) {
      focus(i);
      return;
    }
  done_ = true;
}

void FormSession::handleText(const TextEvent& t) {
  // Text typed while another kind of item or the button has the focus is dropped; a rating's
  // digits are taken from the key events instead.
  if (focus_ >= count() || form_.items_[focus_].kind != Form::TEXT) return;
  ItemState& st = states_[focus_];
  st.line.insert(st.caret, t.utf8);
  st.caret += t.utf8.size();
  st.edited = true;
  st.time = t.time;
}

void FormSession::handleKey(const InputEvent& e) {
  const int code = e.code;
  if (code == Keyboard::ESCAPE) throw TextEntryAbandoned("Escape was pressed while a form was shown");
  if (code == Keyboard::RETURN || code == Keyboard::PAD_ENTER) {
    confirm(focus_, e.time);
    return;
  }
  if (code == Keyboard::TAB) {
    focus(focus_ + (Keyboard::get(Keyboard::SHIFT, Keyboard::PRESSED) ? -1 : 1));
    return;
  }
  if (code == Keyboard::UP || code == Keyboard::DOWN) {
    focus(focus_ + (code == Keyboard::UP ? -1 : 1));
    return;
  }
  // The remaining keys act on an item; this also guards the two lookups below from the button's
  // index.
  if (focus_ >= count()) return;
  const Item& it = form_.items_[focus_];
  ItemState& st = states_[focus_];
  const bool left = code == Keyboard::LEFT, right = code == Keyboard::RIGHT;
  const bool home = code == Keyboard::HOME, end = code == Keyboard::END;
  switch (it.kind) {
    case Form::CHOICE:
    case Form::RATING: {
      const int n = it.kind == Form::CHOICE ? static_cast<int>(it.options.size()) : it.points;
      // With nothing chosen, Right starts at the first option and Left at the last. After that
      // they step by one and stop at the ends without wrapping round.
      if (left || right) choose(focus_, !st.set ? (right ? 0 : n - 1) : std::max(0, std::min(n - 1, st.index + (right ? 1 : -1))), e.time);
      if (home || end) choose(focus_, home ? 0 : n - 1, e.time);
      if (it.kind == Form::RATING) {
        int digit = -1;
        if (code >= Keyboard::NUM_1 && code <= Keyboard::NUM_9) digit = code - Keyboard::NUM_1 + 1;
        if (code >= Keyboard::PAD_1 && code <= Keyboard::PAD_9) digit = code - Keyboard::PAD_1 + 1;
        // A digit above the number of points is ignored, such as 7 on a five-point rating. Points
        // 10 and 11 have no digit and are reached by arrows, End or the mouse.
        if (digit >= 1 && digit <= it.points) choose(focus_, digit - 1, e.time);
      }
      break;
    }
    case Form::SLIDER:
      // The first press of either arrow sets the middle of the range. Later ones move by a
      // hundredth of it, ten grid steps: from 0 to 100 that is 50, then 51 or 49.
      if (left || right)
        setSlider(focus_, !st.set ? (it.min + it.max) / 2 : st.value + (right ? 1 : -1) * (it.max - it.min) / 100, e.time);
      if (home || end) setSlider(focus_, home ? it.min : it.max, e.time);
      break;
    case Form::TEXT:
      if (left) st.caret = previousCharacter(st.line, st.caret);
      if (right) st.caret = nextCharacter(st.line, st.caret);
      if (home) st.caret = 0;
      if (end) st.caret = st.line.size();
      if (code == Keyboard::BACKSPACE || code == Keyboard::DELETE) {
        const std::string before = st.line;
        if (code == Keyboard::BACKSPACE)
          eraseBefore(st.line, st.caret);
        else
          eraseAfter(st.line, st.caret);
        // A key that found nothing to erase, as at the end of the line, does not count as an edit
        // and leaves the answer's time alone.
        if (st.line != before) {
          st.edited = true;
          st.time = e.time;
        }
      }
      break;
  }
}

void FormSession::handleButton(const InputEvent& e) {
  // The boxes are in content coordinates, so the scroll is added to the pointer's y.
  const double mx = int(Mouse::x), my = int(Mouse::y) + scroll_;
  if (e.kind == InputEvent::BUTTON_UP) {
    // The release position gives the final value, wherever on the canvas the pointer is by then.
    if (e.code == 1 && dragging_ >= 0) setSliderFromX(dragging_, mx, e.time);
    if (e.code == 1) dragging_ = -1;
    return;
  }
  // Codes 4 and 5 scroll up and down by three lines, within the same limits as keepFocusInView(),
  // and do nothing when the content fits.
  if (e.code == 4 || e.code == 5) {
    if (contentHeight_ > H_) scroll_ = std::max(0.0, std::min(scroll_ + (e.code == 4 ? -3 : 3) * L_, contentHeight_ - H_));
    return;
  }
  if (e.code != 1) return;
  if (inside(button_, mx, my)) {
    // Before submit(), which may move the focus on to an item that fails; the other order would
    // undo that.
    focus(count());
    submit(e.time);
    return;
  }
  for (int i = 0; i < count(); ++i) {
    const ItemBox& box = boxes_[i];
    const Item& it = form_.items_[i];
    for (size_t t = 0; t < box.targets.size(); ++t)
      if (inside(box.targets[t], mx, my)) {
        focus(i);
        choose(i, static_cast<int>(t), e.time);
        return;
      }
    if ((it.kind == Form::SLIDER || it.kind == Form::TEXT) && inside(box.area, mx, my)) {
      focus(i);
      if (it.kind == Form::SLIDER) {
        setSliderFromX(i, mx, e.time);
        // From here run() follows the pointer on each frame until button 1 is released.
        dragging_ = i;
      }
      return;
    }
    // A click elsewhere in the item, on its label for instance, moves the focus without answering.
    // The left limit takes in the focus bar.
    if (my >= box.top && my < box.bottom && mx >= x0_ - 20 && mx < x0_ + cw_) {
      focus(i);
      return;
    }
  }
}

// Called once submit() has passed the items, so a choice or rating has a valid index here.
FormAnswer FormSession::answerOf(int i) const {
  const Item& it = form_.items_[i];
  const ItemState& st = states_[i];
  FormAnswer a;
  a.time = st.time;
  a.ms = (st.time - shownAt_).toMilliseconds();
  switch (it.kind) {
    case Form::CHOICE:
      a.text = it.options[st.index];
      a.index = st.index;
      break;
    case Form::RATING:
      // The third point gives the text "3" and the number 3, but index 2.
      a.text = std::to_string(st.index + 1);
      a.number = st.index + 1;
      a.numeric = true;
      a.index = st.index;
      break;
    case Form::SLIDER:
      // A value of 50 on a scale with one decimal is written "50", not "50.0".
      a.text = trimmed(decimalText(st.value, sliderDecimals(it)));
      a.number = st.value;
      a.numeric = true;
      break;
    case Form::TEXT:
      a.text = st.line;
      break;
  }
  return a;
}

FormAnswers FormSession::run(Canvas& canvas) {
  const KeptColours kept;
  const PointerShown pointer;
  // Drops input from before the form, which would otherwise answer its first item.
  Input::flushEvents();
  Input::flushText();
  TextEvent text;
  InputEvent key;
  // One event from each queue is held until the other's is known, so that the earlier can be
  // handled first.
  bool haveText = false, haveKey = false, shown = false;
  while (!done_) {
    layout();
    keepFocusInView();
    draw(canvas);
    canvas.flip();
    if (!shown) {
      // The flip of the first frame is the zero from which the answers' milliseconds count; later
      // frames do not move it.
      shownAt_ = canvas.lastFlipTime();
      shown = true;
    }
    // Before the queued events, so that a release waiting there has the last word on the value.
    if (dragging_ >= 0) setSliderFromX(dragging_, int(Mouse::x), Clock());
    for (;;) {
      if (!haveText) haveText = Input::nextText(text);
      if (!haveKey) haveKey = Input::nextEvent(key);
      if (!haveText && !haveKey) break;
      if (haveText && (!haveKey || text.time <= key.time)) {
        haveText = false;
        // Text from between the flush and the first flip is dropped: it cannot answer a form not
        // yet on the screen. Key and button events get the same test below.
        if (text.time >= shownAt_) handleText(text);
        continue;
      }
      haveKey = false;
      if (key.time < shownAt_) continue;
      if (key.kind == InputEvent::KEY_DOWN) handleKey(key);
      if (key.kind == InputEvent::BUTTON_DOWN || key.kind == InputEvent::BUTTON_UP) handleButton(key);
      // Events after the one that submitted the form are left unhandled, so they cannot change the
      // answers.
      if (done_) break;
    }
  }
  Input::flushText();
  FormAnswers answers;
  answers.shownAt_ = shownAt_;
  for (int i = 0; i < count(); ++i) {
    answers.names_.push_back(form_.items_[i].name);
    answers.answers_[form_.items_[i].name] = answerOf(i);
  }
  return answers;
}

// Lays out a throwaway session, so it can be called without showing the form. An item further down
// than the canvas is high gets a place beyond its bottom edge.
std::vector<Rectangle> Form::places(const Canvas& canvas, const std::string& name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].name == name) return FormSession(*this, canvas).placesOf(static_cast<int>(i));
  argumentError("no item is called \"" + name + "\"");
}

Rectangle Form::buttonPlace(const Canvas& canvas) const {
  return FormSession(*this, canvas).placesOf(static_cast<int>(items_.size())).front();
}

FormAnswers Form::show(Canvas& canvas) {
  if (items_.empty()) argumentError("the form has no items");
  // Without the listener no event would come, and the loop in run() would not end.
  if (!Input::isListening()) throw Exception(typeid(Form), "INPUT ERROR", "Form: the input listener is not running");
  // A new session for each show: no answers, focus or scroll carry over from an earlier one.
  FormSession session(*this, canvas);
  return session.run(canvas);
}

}  // namespace Oculomata
