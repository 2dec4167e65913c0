// What a vision tool learned: images and numbers, stored in its body after its settings.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

class ZkStream;

/// A taught model: grey or colour images (patterns) and numbers (colours, features, contours).
/// Copies are deep, so a clone never shares pixels with its source. Thread: as its tool.
class ToolModel {
public:
    ToolModel() = default;
    ToolModel(const ToolModel& other);
    ToolModel& operator=(const ToolModel& other);

    bool Empty() const { return images.empty() && numbers.empty(); }
    void Clear();
    /// Bumped by every change, so tools can tell when a derived cache is stale.
    unsigned Generation() const { return m_generation; }
    void Touch() { ++m_generation; }

    /// Writes the model, or reads it when the body holds one (a body that ends before it reads
    /// as not learned). Reading checks every count and size and that every number is finite.
    int Serialize(ZkStream* stream, int read);

    std::vector<cv::Mat> images;  ///< CV_8UC1 or CV_8UC3
    std::vector<double> numbers;

private:
    unsigned m_generation = 0;
};
