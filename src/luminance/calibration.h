#pragma once
// A display's luminance calibration: how much light each channel gives at each output
// level, and the level that gives a wanted luminance. Levels run from 0 to 1 (the
// channel's whole output range); luminances are in the meter's unit (cd/m²).
//
// A calibration holds, for each of red, green and blue, one of:
//  - MEASURED: the luminance measured at a set of levels (including 0 and 1), joined by
//    straight lines;
//  - MODEL: a fitted L = a + (k·v)^γ (PsychoPy's form), with a the black level;
//  - INVERSE_TABLE: the level for each of n equally spaced luminance fractions from black
//    (entry 0) to the channel's white (entry n - 1), joined by straight lines, with the
//    channel's black and white luminances.
// luminance(level, channel) and inverse(luminance, channel) are exact inverses of each
// other inside the channel's range, in double precision. The canvas uses fraction(): the
// level that gives the fraction f of the channel's range above black.
//
// Files are JSON: display name, date, meter, per-channel data, black, white and weights.
// No OS, no GL: plain computation.
#include <array>
#include <string>
#include <vector>

namespace Oculomata {

class Calibration {
public:
  // The channels, in output order.
  enum Channel { RED = 0, GREEN = 1, BLUE = 2 };
  // What a channel's data are.
  enum Kind { MEASURED, MODEL, INVERSE_TABLE };

  // L = a + (k·v)^γ for v in [0, 1].
  struct Model {
    double a = 0;      // the black level
    double k = 1;      // the gain
    double gamma = 1;  // the exponent
  };

  // An identity calibration: every channel L = v (black 0, white 1), Rec. 709 weights.
  Calibration();

  // From measurements: levels (strictly increasing, first 0, last 1) and each channel's
  // luminance at them (strictly increasing). Throws "CALIBRATION ERROR" otherwise.
  static Calibration measured(const std::vector<double>& levels,
                              const std::array<std::vector<double>, 3>& luminances);
  // From a model per channel (gamma above 0, k above 0, a finite).
  static Calibration model(const std::array<Model, 3>& models);
  // From inverse tables (each at least 2 entries, strictly increasing, from 0 to 1) and each
  // channel's black and white luminance (white above black).
  static Calibration inverseTable(const std::array<std::vector<double>, 3>& tables,
                                  const std::array<double, 3>& black, const std::array<double, 3>& white);
  // Fits the model to readings of a channel: luminances[i] measured at levels[i] (at least
  // three levels in [0, 1], two of them distinct from 0). Least squares over a, k and γ.
  static Model fit(const std::vector<double>& levels, const std::vector<double>& luminances);

  // The data's kind for channel c.
  Kind kind(Channel c) const { return channels_[c].kind; }
  // The fitted model of channel c (meaningful for MODEL).
  const Model& modelOf(Channel c) const { return channels_[c].model; }

  // The luminance at level (clamped to [0, 1]) of channel c.
  double luminance(double level, Channel c) const;
  // The level giving luminance on channel c; clamped to [0, 1] outside the channel's range.
  double inverse(double luminance, Channel c) const;
  // The level giving fraction f (clamped to [0, 1]) of channel c's range above its black.
  double fraction(double f, Channel c) const;

  // The luminances at which channel c's curve bends, in rising order, from its black to its
  // white (MEASURED and INVERSE_TABLE: the data's points; MODEL: the two ends).
  std::vector<double> breakpoints(Channel c) const;
  // Luminance of channel c alone at level 0 and at level 1.
  double channelBlack(Channel c) const;
  double channelWhite(Channel c) const;
  // The screen's black (the mean of the channels' level-0 readings: the same screen) and
  // white (black plus each channel's rise; the channels add).
  double blackLuminance() const;
  double whiteLuminance() const;
  // Each channel's share of the white's rise above black; Rec. 709 (0.2126, 0.7152,
  // 0.0722) for an identity calibration.
  std::array<double, 3> weights() const { return weights_; }
  // Sets the weights (each at least 0, sum above 0; normalised to sum 1).
  void setWeights(const std::array<double, 3>& w);

  // What was measured, when and with what.
  std::string display, date, meter;

  // Writes the calibration as JSON to path (the whole file or nothing); throws
  // "FILE ACCESS ERROR" when it cannot be written.
  void save(const std::string& path) const;
  // Reads a file save() wrote; throws "FILE ACCESS ERROR" when it cannot be read and
  // "CALIBRATION ERROR", naming the file and what is wrong, when its contents are not valid.
  static Calibration load(const std::string& path);
  // The same from JSON text; where names the source in errors.
  static Calibration parse(const std::string& json, const std::string& where = "calibration");
  // The JSON text save() writes.
  std::string toJson() const;

private:
  struct ChannelData {
    Kind kind = MODEL;
    Model model;
    std::vector<double> levels, luminances;  // MEASURED: the points; INVERSE_TABLE: the table
    double black = 0, white = 1;             // INVERSE_TABLE: the range
  };
  void deriveWeights();
  std::array<ChannelData, 3> channels_;
  std::array<double, 3> weights_;
};

}  // namespace Oculomata
