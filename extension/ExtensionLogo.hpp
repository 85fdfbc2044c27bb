#pragma once
// The panel's logo: the bundle's "Logo.svg", 20 pixels high, or the product name as text when the
// image is missing or empty.

class QWidget;

namespace extension {

QWidget* makeLogo(QWidget* parent);

inline constexpr int kLogoHeight = 20;

} // namespace extension
