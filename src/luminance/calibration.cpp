// Luminance calibrations: the three kinds of channel data, the fit, and the JSON files.
#include "luminance/calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/exception.h"
#include "platform/file_replacement.h"

namespace Oculomata {

namespace {

// Turns per-channel display data into curves that run both ways between level and luminance, and
// carries them to and from JSON. Each factory checks its input, fills the three channels and ends
// with deriveWeights, which reads them. The two tabulated kinds share one layout, levels beside
// luminances, so luminance and inverse are one interpolation with the vectors swapped; a model
// uses its formula and the root of it. fraction builds on inverse and the channel's ends. parse
// hands a file's numbers to the same factories, then applies stored weights, so loaded data meet
// the same checks as data built in code.
const char* const kError = "CALIBRATION ERROR";
// Indexed by Channel, and also the keys of the JSON "channels" object: changing a name or the
// order changes which files can be read.
const char* const kNames[3] = {"red", "green", "blue"};
constexpr std::array<double, 3> kRec709 = {0.2126, 0.7152, 0.0722};

[[noreturn]] void fail(const std::string& message) { throw Exception(typeid(Calibration), kError, message); }

// NaN fails both comparisons and comes back as NaN, so inverse and fraction test for it
// themselves.
double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// An empty vector passes, so callers check the size as well.
bool strictlyIncreasing(const std::vector<double>& v) {
  for (size_t i = 0; i < v.size(); ++i) {
    if (!std::isfinite(v[i])) return false;
    // Equal neighbours are refused too: they would make a segment of zero width, and interpolate
    // divides by that width.
    if (i > 0 && !(v[i] > v[i - 1])) return false;
  }
  return true;
}

// The index j of the segment [xs[j], xs[j + 1]] that holds x (xs increasing, x inside).
size_t segment(const std::vector<double>& xs, double x) {
  // upper_bound finds the first entry above x, so the segment starts one before it: for xs 0, 0.5,
  // 1 and x = 0.5 it points at index 2 and j is 1.
  const auto it = std::upper_bound(xs.begin(), xs.end(), x);
  size_t j = it == xs.begin() ? 0 : static_cast<size_t>(it - xs.begin()) - 1;
  // Keeps j + 1 a valid index when x equals the last entry. The subtraction is unsigned, so xs
  // needs at least two entries.
  return std::min(j, xs.size() - 2);
}

// Straight-line interpolation of ys over xs at x (clamped to the ends).
double interpolate(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
  if (x <= xs.front()) return ys.front();
  if (x >= xs.back()) return ys.back();
  const size_t j = segment(xs, x);
  // With xs 0, 0.5, 1, ys 0, 20, 100 and x = 0.75: j is 1, t is 0.5 and the result is 20 + 0.5 ·
  // 80 = 60.
  const double t = (x - xs[j]) / (xs[j + 1] - xs[j]);
  return ys[j] + t * (ys[j + 1] - ys[j]);
}

// Least squares of L = a + b·v^γ for a fixed γ: a and b, and the sum of squared residuals.
double linearPart(const std::vector<double>& v, const std::vector<double>& L, double gamma, double& a, double& b) {
  const double n = static_cast<double>(v.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    // With x = v^γ the model is a straight line in x, so a and b come from the sums of an ordinary
    // line fit.
    const double x = std::pow(v[i], gamma);
    sx += x;
    sy += L[i];
    sxx += x * x;
    sxy += x * L[i];
  }
  const double det = n * sxx - sx * sx;
  // The determinant is 0 when all x are equal. The best line is then flat at the mean, and its b
  // of 0 is what fit refuses. The negated test sends NaN here as well.
  if (!(std::fabs(det) > 0)) {
    a = sy / n;
    b = 0;
  } else {
    b = (n * sxy - sx * sy) / det;
    a = (sy - b * sx) / n;
  }
  double ss = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const double r = L[i] - a - b * std::pow(v[i], gamma);
    ss += r * r;
  }
  return ss;
}

// The comparisons are negated so that a NaN k or gamma, which fails every comparison, is refused.
void checkModel(const Calibration::Model& m, const std::string& where) {
  if (!std::isfinite(m.a) || !(m.k > 0) || !std::isfinite(m.k) || !(m.gamma > 0) || !std::isfinite(m.gamma))
    fail(where + ": a model needs a finite a, and k and gamma above 0.");
}

}  // namespace

// The member defaults already make each channel a model with a = 0, k = 1 and gamma = 1, so only
// the weights need setting. The factories start from this object and overwrite its channels.
Calibration::Calibration() : weights_(kRec709) {}

Calibration Calibration::measured(const std::vector<double>& levels, const std::array<std::vector<double>, 3>& L) {
  // The size test must come first: front and back need an element. The ends are compared exactly,
  // so 0.999 as the last level is refused.
  if (levels.size() < 2 || !strictlyIncreasing(levels) || levels.front() != 0.0 || levels.back() != 1.0)
    fail("Measured levels must rise strictly from 0 to 1.");
  Calibration c;
  for (int i = 0; i < 3; ++i) {
    if (L[i].size() != levels.size())
      fail(std::string("The ") + kNames[i] + " channel needs one luminance per level.");
    // inverse uses the luminances as its x axis, so a plateau or a dip would leave it without a
    // unique level.
    if (!strictlyIncreasing(L[i]))
      fail(std::string("The ") + kNames[i] + " channel's luminances must rise strictly with the level.");
    c.channels_[i].kind = MEASURED;
    c.channels_[i].levels = levels;
    c.channels_[i].luminances = L[i];
  }
  // Must follow the loop, since it reads the black and white of all three channels.
  c.deriveWeights();
  return c;
}

Calibration Calibration::model(const std::array<Model, 3>& models) {
  Calibration c;
  for (int i = 0; i < 3; ++i) {
    checkModel(models[i], std::string("The ") + kNames[i] + " channel");
    c.channels_[i].kind = MODEL;
    c.channels_[i].model = models[i];
  }
  c.deriveWeights();
  return c;
}

Calibration Calibration::inverseTable(const std::array<std::vector<double>, 3>& tables,
                                      const std::array<double, 3>& black, const std::array<double, 3>& white) {
  Calibration c;
  for (int i = 0; i < 3; ++i) {
    const std::vector<double>& t = tables[i];
    if (t.size() < 2 || !strictlyIncreasing(t) || t.front() < 0 || t.back() > 1)
      fail(std::string("The ") + kNames[i] + " channel's inverse table must rise strictly within 0 to 1.");
    // A white above black also makes the luminances generated below rise, as inverse requires.
    if (!std::isfinite(black[i]) || !std::isfinite(white[i]) || !(white[i] > black[i]))
      fail(std::string("The ") + kNames[i] + " channel's white must be above its black.");
    c.channels_[i].kind = INVERSE_TABLE;
    c.channels_[i].levels = t;
    c.channels_[i].black = black[i];
    c.channels_[i].white = white[i];
    // The luminance at each table entry, for the forward direction.
    c.channels_[i].luminances.resize(t.size());
    // Entry j stands for the fraction j / (n - 1): three entries with black 1 and white 101 give
    // 1, 51 and 101.
    for (size_t j = 0; j < t.size(); ++j)
      c.channels_[i].luminances[j] = black[i] + (white[i] - black[i]) * static_cast<double>(j) / (t.size() - 1);
  }
  c.deriveWeights();
  return c;
}

// Works on L = a + b·v^γ, where b = k^γ, and turns b into k only at the end.
Calibration::Model Calibration::fit(const std::vector<double>& levels, const std::vector<double>& luminances) {
  if (levels.size() != luminances.size()) fail("A fit needs one luminance per level.");
  // Distinct levels above 0. With only one of them, v^γ could be rescaled through b for any γ, and
  // the readings could not settle the exponent.
  std::vector<double> positive;
  for (size_t i = 0; i < levels.size(); ++i) {
    if (!std::isfinite(levels[i]) || levels[i] < 0 || levels[i] > 1 || !std::isfinite(luminances[i]))
      fail("A fit needs finite levels in [0, 1] and finite luminances.");
    if (levels[i] > 0 && std::find(positive.begin(), positive.end(), levels[i]) == positive.end())
      positive.push_back(levels[i]);
  }
  if (levels.size() < 3 || positive.size() < 2) fail("A fit needs at least three readings at two levels above 0.");
  // The exponent alone is searched (a and b follow from it by linear least squares): a
  // scan over a wide range on a log scale, then golden sections around the best.
  const double lo = std::log(0.05), hi = std::log(20.0);
  // ln 400 is about 5.99, so each step multiplies the exponent by about 1.015.
  const int steps = 400;
  double a = 0, b = 0;
  int best = 0;
  double bestSs = std::numeric_limits<double>::infinity();
  for (int i = 0; i <= steps; ++i) {
    const double ss = linearPart(levels, luminances, std::exp(lo + (hi - lo) * i / steps), a, b);
    // The strict test keeps the smaller exponent on a tie, and a NaN sum never becomes the best.
    if (ss < bestSs) {
      bestSs = ss;
      best = i;
    }
  }
  // The bracket is one scan step to each side of the best, cut off at the ends of the scan.
  double x0 = lo + (hi - lo) * std::max(0, best - 1) / steps;
  double x1 = lo + (hi - lo) * std::min(steps, best + 1) / steps;
  // About 0.618. Because r² = 1 - r, one inner point of the old bracket is also an inner point of
  // the new one, so each round needs just one new evaluation.
  const double r = (std::sqrt(5.0) - 1) / 2;
  double c = x1 - r * (x1 - x0), d = x0 + r * (x1 - x0);
  double fc = linearPart(levels, luminances, std::exp(c), a, b);
  double fd = linearPart(levels, luminances, std::exp(d), a, b);
  // A bracket of 0.03 shrinks below 1e-15 in about 65 rounds; the count guarantees an end should
  // rounding stop it shrinking.
  for (int i = 0; i < 200 && x1 - x0 > 1e-15; ++i) {
    // The minimum is taken to lie left of d, so d becomes the upper end and c, with its known sum,
    // the new d. The other branch mirrors this.
    if (fc < fd) {
      x1 = d;
      d = c;
      fd = fc;
      c = x1 - r * (x1 - x0);
      fc = linearPart(levels, luminances, std::exp(c), a, b);
    } else {
      x0 = c;
      c = d;
      fc = fd;
      d = x0 + r * (x1 - x0);
      fd = linearPart(levels, luminances, std::exp(d), a, b);
    }
  }
  Model m;
  m.gamma = std::exp((x0 + x1) / 2);
  // Needed because a and b still hold the values of the last exponent tried, not of the final one.
  linearPart(levels, luminances, m.gamma, a, b);
  if (!(b > 0)) fail("The readings do not rise with the level: no model fits them.");
  m.a = a;
  // From b·v^γ = (k·v)^γ: b = 100 with γ = 2 gives k = 10.
  m.k = std::pow(b, 1.0 / m.gamma);
  return m;
}

double Calibration::luminance(double level, Channel ch) const {
  const ChannelData& d = channels_[ch];
  const double v = clamp01(level);
  switch (d.kind) {
    case MODEL:
      // With a = 0.5, k = 10 and gamma = 2, level 0.5 gives 0.5 + 5² = 25.5.
      return d.model.a + std::pow(d.model.k * v, d.model.gamma);
    case MEASURED:
    case INVERSE_TABLE:
      // A table may start above level 0; levels below its first entry count as black.
      if (d.kind == INVERSE_TABLE && v <= d.levels.front()) return d.luminances.front();
      return interpolate(d.levels, d.luminances, v);
  }
  return 0;
}

double Calibration::inverse(double L, Channel ch) const {
  const ChannelData& d = channels_[ch];
  if (std::isnan(L)) return 0;
  switch (d.kind) {
    case MODEL: {
      const double rise = L - d.model.a;
      // At or below black the answer is level 0; a negative rise would give NaN under a fractional
      // exponent. In the example of luminance, 25.5 leaves a rise of 25, whose root 5 over k = 10
      // is level 0.5.
      if (!(rise > 0)) return 0;
      return clamp01(std::pow(rise, 1.0 / d.model.gamma) / d.model.k);
    }
    case MEASURED:
    case INVERSE_TABLE:
      return clamp01(interpolate(d.luminances, d.levels, L));
  }
  return 0;
}

double Calibration::fraction(double f, Channel ch) const {
  if (std::isnan(f)) f = 0;
  const double black = channelBlack(ch), white = channelWhite(ch);
  const double v = clamp01(f);
  // Both ends go to inverse with the exact black or white, since black + 1 · (white - black) can
  // miss white by a rounding error.
  if (v <= 0) return inverse(black, ch);
  if (v >= 1) return inverse(white, ch);
  return inverse(black + v * (white - black), ch);
}

std::vector<double> Calibration::breakpoints(Channel ch) const {
  const ChannelData& d = channels_[ch];
  if (d.kind == MODEL) return {channelBlack(ch), channelWhite(ch)};
  return d.luminances;
}

double Calibration::channelBlack(Channel ch) const {
  const ChannelData& d = channels_[ch];
  return d.kind == INVERSE_TABLE ? d.black : luminance(0.0, ch);
}

double Calibration::channelWhite(Channel ch) const {
  const ChannelData& d = channels_[ch];
  return d.kind == INVERSE_TABLE ? d.white : luminance(1.0, ch);
}

double Calibration::blackLuminance() const {
  return (channelBlack(RED) + channelBlack(GREEN) + channelBlack(BLUE)) / 3;
}

double Calibration::whiteLuminance() const {
  // Adds only the rises, so the shared black counts once: blacks of 0.3 and whites of 20.3, 70.3
  // and 10.3 give 0.3 + 20 + 70 + 10 = 100.3.
  double white = blackLuminance();
  for (Channel c : {RED, GREEN, BLUE}) white += channelWhite(c) - channelBlack(c);
  return white;
}

void Calibration::setWeights(const std::array<double, 3>& w) {
  double sum = 0;
  for (double x : w) {
    if (!(x >= 0) || !std::isfinite(x)) fail("Channel weights must be finite and at least 0.");
    sum += x;
  }
  if (!(sum > 0)) fail("Channel weights must not all be 0.");
  // Weights that already sum to 1 are kept as given, so that a file reads back exactly.
  if (std::fabs(sum - 1) < 1e-12) sum = 1;
  // Reached only after all checks, so a refused call leaves the old weights in place. Weights 1,
  // 2, 1 become 0.25, 0.5, 0.25.
  for (int i = 0; i < 3; ++i) weights_[i] = w[i] / sum;
}

void Calibration::deriveWeights() {
  std::array<double, 3> rise;
  for (Channel c : {RED, GREEN, BLUE}) rise[c] = std::max(0.0, channelWhite(c) - channelBlack(c));
  if (rise[0] + rise[1] + rise[2] > 0)
    setWeights(rise);
  else
    weights_ = kRec709;
}

std::string Calibration::toJson() const {
  nlohmann::json j;
  j["format"] = "oculomata-calibration";
  j["version"] = 1;
  j["display"] = display;
  j["date"] = date;
  j["meter"] = meter;
  // Black and white are written for whoever reads the file; parse does not take them back, as they
  // follow from the channels.
  j["black"] = blackLuminance();
  j["white"] = whiteLuminance();
  j["weights"] = weights_;
  nlohmann::json channels = nlohmann::json::object();
  for (int i = 0; i < 3; ++i) {
    const ChannelData& d = channels_[i];
    nlohmann::json c;
    switch (d.kind) {
      case MODEL:
        c["kind"] = "model";
        c["a"] = d.model.a;
        c["k"] = d.model.k;
        c["gamma"] = d.model.gamma;
        break;
      case MEASURED:
        c["kind"] = "measured";
        c["levels"] = d.levels;
        c["luminances"] = d.luminances;
        break;
      case INVERSE_TABLE:
        c["kind"] = "inverse_table";
        // The luminances are left out because inverseTable rebuilds them from black and white.
        c["table"] = d.levels;
        c["black"] = d.black;
        c["white"] = d.white;
        break;
    }
    channels[kNames[i]] = c;
  }
  j["channels"] = channels;
  return j.dump(2) + "\n";
}

Calibration Calibration::parse(const std::string& text, const std::string& where) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    fail(where + ": not valid JSON (" + e.what() + ").");
  }
  try {
    if (!j.is_object() || j.value("format", std::string()) != "oculomata-calibration")
      fail(where + ": not a calibration file (no \"format\": \"oculomata-calibration\").");
    if (!j.contains("channels") || !j["channels"].is_object()) fail(where + ": no \"channels\".");
    const nlohmann::json& channels = j["channels"];
    std::array<std::string, 3> kinds;
    for (int i = 0; i < 3; ++i) {
      if (!channels.contains(kNames[i])) fail(where + ": no \"" + kNames[i] + "\" channel.");
      kinds[i] = channels[kNames[i]].at("kind").get<std::string>();
      // One factory call takes all three channels, so they must share a kind.
      if (kinds[i] != kinds[0]) fail(where + ": the channels' kinds differ.");
    }
    Calibration c;
    if (kinds[0] == "model") {
      std::array<Model, 3> m;
      for (int i = 0; i < 3; ++i) {
        const nlohmann::json& x = channels[kNames[i]];
        m[i].a = x.at("a").get<double>();
        m[i].k = x.at("k").get<double>();
        m[i].gamma = x.at("gamma").get<double>();
      }
      c = model(m);
    } else if (kinds[0] == "measured") {
      std::vector<double> levels = channels["red"].at("levels").get<std::vector<double>>();
      std::array<std::vector<double>, 3> L;
      for (int i = 0; i < 3; ++i) {
        if (channels[kNames[i]].at("levels").get<std::vector<double>>() != levels)
          fail(where + ": the channels were measured at different levels.");
        L[i] = channels[kNames[i]].at("luminances").get<std::vector<double>>();
      }
      c = measured(levels, L);
    } else if (kinds[0] == "inverse_table") {
      std::array<std::vector<double>, 3> t;
      std::array<double, 3> black, white;
      for (int i = 0; i < 3; ++i) {
        const nlohmann::json& x = channels[kNames[i]];
        t[i] = x.at("table").get<std::vector<double>>();
        black[i] = x.at("black").get<double>();
        white[i] = x.at("white").get<double>();
      }
      c = inverseTable(t, black, white);
    } else {
      fail(where + ": unknown channel kind \"" + kinds[0] + "\".");
    }
    // Must follow the factory, which derives weights of its own; a file without weights keeps
    // those.
    if (j.contains("weights")) c.setWeights(j["weights"].get<std::array<double, 3>>());
    c.display = j.value("display", std::string());
    c.date = j.value("date", std::string());
    c.meter = j.value("meter", std::string());
    return c;
  } catch (const nlohmann::json::exception& e) {
    fail(where + ": " + e.what());
  } catch (const Exception& e) {
    // Errors from the factories lack the source's name and get it here; those raised above already
    // start with it and pass unchanged.
    if (e.title() == kError && e.message().rfind(where, 0) != 0) fail(where + ": " + e.message());
    throw;
  }
}

Calibration Calibration::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception(typeid(Calibration), "FILE ACCESS ERROR", "Cannot read the calibration file " + path + ".");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw Exception(typeid(Calibration), "FILE ACCESS ERROR", "Cannot read the calibration file " + path + ".");
  return parse(text.str(), path);
}

void Calibration::save(const std::string& path) const {
  // Built before the file is opened, so a failure to make the text, such as a name that is not
  // valid UTF-8, touches no file.
  const std::string text = toJson();
  APIFileReplacement out;
  std::FILE* f = out.open(path);
  // The order matters: commit runs only once every byte has been accepted.
  const bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size() && out.commit();
  if (!ok) {
    out.abandon();
    throw Exception(typeid(Calibration), "FILE ACCESS ERROR", "Cannot write the calibration file " + path + ".");
  }
}

}  // namespace Oculomata
