#pragma once

namespace orvex::host {

// A colour as the toolkits give it: red, green and blue from 0 to 1, in sRGB.
struct Rgb {
  double red = 0;
  double green = 0;
  double blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The contrast of two colours as the web's accessibility guidelines count it: from 1 (the same)
// to 21 (black on white).
double contrastRatio(const Rgb& a, const Rgb& b);

// The guidelines' floor for ordinary text.
inline constexpr double kReadableContrast = 4.5;

// `wanted` where it already reads on `background`; else the nearest shade of it, towards white
// on a dark background and towards black on a light one, that does. Themes choose warning
// colours for one kind of background and are used on the other.
Rgb readableOn(const Rgb& wanted, const Rgb& background, double minimum = kReadableContrast);

}  // namespace orvex::host
