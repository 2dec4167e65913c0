// How an image larger than the sight is put into it: the large-image dialog's answer.
#pragma once

class QWidget;

/// `rotation`: 0 none, 1 a quarter turn left, 2 right; `handling`: 0 crop, 1 scale to fit, 2 a new
/// virtual sight showing the image.
struct LargeImageChoice {
    bool accepted = false;
    int rotation = 0;
    int handling = 0;
};

/// Asks the operator how to take a large image (modal). Thread: GUI.
LargeImageChoice ChooseLargeImageHandling(QWidget* parent);
