#pragma once
// A normalised picture position handed to single-colour evaluation, so shape masks can be evaluated.

struct PicturePlace {
    static constexpr double defaultRatio = 16.0 / 9.0;

    // From the top-left corner; v grows downwards.
    double u = 0.5;
    double v = 0.5;
    // Picture width divided by height.
    double ratio = defaultRatio;

    friend bool operator==(const PicturePlace&, const PicturePlace&) = default;
};
