// Generated benchmark scenes: inspection-like parts and a photograph-like texture.
#include "BenchScenes.h"

#include <opencv2/imgproc.hpp>

namespace tremova_bench {

namespace {

// The planted window then differs from the template by +6 per pixel, less where the brighter copy
// saturates at 255.
constexpr int kBrighter = 6;  // gray levels added to the photograph after the template is cut

// Cuts a side x side template at the plant point and makes 0/1 binary copies (above 100 gives 1)
// of the scene and the template. The scene's copy comes from scene.gray, which the caller must set
// first.
void CutTemplate(Scene& scene, const cv::Mat& source)
{
    const cv::Rect where(scene.plant, cv::Size(scene.side, scene.side));
    scene.grayTempl = source(where).clone();
    cv::threshold(scene.gray, scene.bin, 100, 1, cv::THRESH_BINARY);
    cv::threshold(scene.grayTempl, scene.binTempl, 100, 1, cv::THRESH_BINARY);
}

cv::Point PlantFor(int width, int height, int side)
{
    // 61% across and 37% down, capped at width - side and height - side, then made odd by setting
    // the low bit. Example: 1024 x 768 with side 64 gives (624 | 1, 284 | 1) = (625, 285).
    return cv::Point(std::min(width * 61 / 100, width - side) | 1, std::min(height * 37 / 100, height - side) | 1);
}

}  // namespace

Scene MakePartsScene(int width, int height, int side)
{
    Scene scene;
    scene.kind = "parts";
    scene.side = side;
    // Seeded from the arguments, so the same sizes always give the same scene.
    cv::RNG rng(width * 7919 + height + side);
    cv::Mat small(height, width, CV_8UC1, cv::Scalar(0));
    // One small blob per 400 pixels, radius 2 to 6 and grey 40 to 159; 1024 x 768 gets 1966 of
    // them.
    for (int i = 0; i < width * height / 400; ++i) {
        const cv::Point centre(rng.uniform(0, width), rng.uniform(0, height));
        cv::circle(small, centre, rng.uniform(2, 7), cv::Scalar(rng.uniform(40, 160)), cv::FILLED);
    }
    cv::GaussianBlur(small, small, cv::Size(0, 0), 1.5);
    cv::Mat large(height, width, CV_8UC1, cv::Scalar(0));
    for (int i = 0; i < width * height / 60000; ++i) {
        const cv::Point centre(rng.uniform(0, width), rng.uniform(0, height));
        const cv::Size axes(rng.uniform(10, 30), rng.uniform(10, 30));
        cv::ellipse(large, centre, axes, rng.uniform(0, 180), 0, 360, cv::Scalar(rng.uniform(80, 200)), cv::FILLED);
    }
    scene.plant = PlantFor(width, height, side);
    const double scale = side / 64.0;  // the template's part is drawn to its size
    const cv::Point mid = scene.plant + cv::Point(side / 2, side / 2);
    const cv::Rect where(scene.plant, cv::Size(side, side));
    // The plant square is cleared in both layers so that only the drawn part and the noise show
    // there.
    cv::rectangle(small, where, cv::Scalar(0), cv::FILLED);
    cv::rectangle(large, where, cv::Scalar(0), cv::FILLED);
    cv::circle(large, mid + cv::Point(-8 * scale, 6 * scale), static_cast<int>(22 * scale), cv::Scalar(200), cv::FILLED);
    cv::ellipse(large, mid + cv::Point(10 * scale, -12 * scale), cv::Size(14 * scale, 8 * scale), 30, 0, 360,
                cv::Scalar(130), cv::FILLED);
    // The blur grows with scale, like the drawn part, so each template side sees the same shape.
    cv::GaussianBlur(large, large, cv::Size(0, 0), 6.0 * scale);
    cv::Mat noise(height, width, CV_16SC1);
    rng.fill(noise, cv::RNG::NORMAL, 0, 5);
    // The layers are summed in 16 bits with noise of deviation 5 and an offset of 40, then
    // saturated into 0..255. The template is cut from this final image, so the plant window
    // matches it exactly.
    cv::Mat(cv::Mat_<short>(small) + cv::Mat_<short>(large) + noise + 40).convertTo(scene.gray, CV_8UC1);
    CutTemplate(scene, scene.gray);
    return scene;
}

Scene MakePhotoScene(int width, int height, int side)
{
    Scene scene;
    scene.kind = "photo";
    scene.side = side;
    cv::RNG rng(width * 104729 + height + side);
    cv::Mat image(height, width, CV_32FC1);
    for (int y = 0; y < height; ++y) {
        float* row = image.ptr<float>(y);
        for (int x = 0; x < width; ++x) {
            row[x] = 50.0f + 70.0f * x / width + 30.0f * y / height;  // light falling off across the scene
        }
    }
    const struct {
        int cell;
        double amplitude;
    } octaves[] = {{256, 28}, {64, 18}, {16, 12}, {4, 7}};
    for (const auto& octave : octaves) {
        // Each octave is a coarse grid of normal noise with two spare rows and columns, upscaled
        // by cubic interpolation; at width 1024 the 256-pixel octave has 6 columns.
        cv::Mat coarse(height / octave.cell + 2, width / octave.cell + 2, CV_32FC1);
        rng.fill(coarse, cv::RNG::NORMAL, 0, octave.amplitude);
        cv::Mat fine;
        cv::resize(coarse, fine, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
        image += fine;
    }
    cv::Mat shapes(height, width, CV_32FC1, cv::Scalar(0));
    for (int i = 0; i < width * height / 20000; ++i) {
        const cv::Point centre(rng.uniform(0, width), rng.uniform(0, height));
        const double value = rng.uniform(-60.0, 60.0);
        // Even shapes are ellipses, odd ones rectangles, each at a random level between -60 and
        // 60.
        if (i % 2 == 0) {
            const cv::Size axes(rng.uniform(5, 60), rng.uniform(5, 60));
            cv::ellipse(shapes, centre, axes, rng.uniform(0, 180), 0, 360, cv::Scalar(value), cv::FILLED);
        } else {
            const cv::Point corner = centre + cv::Point(rng.uniform(5, 80), rng.uniform(5, 80));
            cv::rectangle(shapes, centre, corner, cv::Scalar(value), cv::FILLED);
        }
    }
    cv::GaussianBlur(shapes, shapes, cv::Size(0, 0), 3.0);
    image += shapes;
    cv::Mat grain(height, width, CV_32FC1);
    rng.fill(grain, cv::RNG::NORMAL, 0, 3);
    image += grain;
    cv::Mat original;
    image.convertTo(original, CV_8UC1);  // saturates
    scene.plant = PlantFor(width, height, side);
    cv::Mat brighter;
    // The brightened copy is the searched image, while the template below is cut from the
    // unbrightened one.
    original.convertTo(brighter, CV_8UC1, 1.0, kBrighter);
    scene.gray = brighter;
    CutTemplate(scene, original);
    return scene;
}

}  // namespace tremova_bench
