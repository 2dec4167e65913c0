// Decoding codes in grey pixels: zbar for one-dimensional codes and QR, libdmtx for Data Matrix.
#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <vector>

/// One decoded code: its text, symbology name and bounding box in the pixels' coordinates.
struct DecodedCode {
    std::string text;
    std::string symbology;
    cv::Rect2d box;
};

/// Symbologies the readers can be asked for.
enum class CodeFamily { AllLinear, Code128, Code39, Ean13, UpcA, Interleaved25, AllMatrix, Qr, DataMatrix };

/// Decodes every code of the family in `gray` (CV_8UC1). When the pixels as they are yield
/// nothing, reads a smoothed copy and then a copy enlarged twice (boxes in `gray`'s coordinates).
/// All attempts together keep to about `timeoutMs`: a later one starts only while time is left,
/// and the Data Matrix search stops at its share of it.
std::vector<DecodedCode> DecodeCodes(const cv::Mat& gray, CodeFamily family, int timeoutMs);
