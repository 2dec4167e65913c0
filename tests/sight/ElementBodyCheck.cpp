// The element body check shared by the ordinary tests and the fuzz target.
#include "ElementBodyCheck.h"

#include "CCaliber.h"
#include "ElementFactory.h"
#include "ZkImage.h"
#include "ZkImagePainter.h"
#include "ZkStream.h"

#include <QString>

namespace ElementBodyCheck {

namespace {

constexpr int kShotWidth = 64;
constexpr int kShotHeight = 48;

// The vision-tool factory is tried first, then the line, area and mark factories in that order;
// the first non-null result is returned, CreateVisionTool's prefix output is ignored, and a kind
// no factory knows gives null.
std::unique_ptr<CUCObj> MakeAny(int kind)
{
    QString prefix;
    if (CUCObj* tool = CreateVisionTool(kind, prefix))
        return std::unique_ptr<CUCObj>(tool);
    for (auto* factory : {&CreateLineElement, &CreateAreaElement, &CreateMarkElement}) {
        if (CUCObj* element = factory(kind))
            return std::unique_ptr<CUCObj>(element);
    }
    return nullptr;
}

// Serialize with 1 reads from the stream over body; a nonzero result means the body was accepted.
bool ReadInto(CUCObj& element, const std::vector<std::uint8_t>& body)
{
    ZkMemoryStream stream(body);
    return element.Serialize(&stream, 1) != 0;
}

// Each image is destroyed when its holder leaves scope, so every UseOnCanvas call frees its canvas
// and its shot.
struct ImageHolder {
    explicit ImageHolder(int type) : image(zkCreateImage(type, kShotWidth, kShotHeight)) {}
    ~ImageHolder() { zkDestroyImage(image); }
    ZkImage image;
};

// Everything a sight does with an element that is on its canvas.
void UseOnCanvas(CUCObj& element)
{
    ImageHolder canvas(RIT_RGB);
    ZkImagePainter painter(canvas.image);
    element.Show(&painter, 0);
    const __zk_rect r = element.GetCurRect();
    // Hit tests at the middle of the current rectangle and at a point outside any sensible shape.
    element.HitTest({(r.left + 0.5 * (r.right - r.left)), r.top + 0.5 * (r.bottom - r.top)}, 3.0);
    element.HitTest({-5.0, -5.0}, 3.0);
    // The handle count is read again on each pass; each handle is hit-tested at its position and
    // then dragged by (3, -2).
    for (int i = 0; i < element.GetHandleCount(); ++i) {
        const __zk_point_f64_ h = element.GetHandlePos(i);
        element.HitTest(h, 3.0);
        element.MoveHandle(i, {h.x + 3.0, h.y - 2.0});
    }
    element.Move(4, -3);
    element.Show(&painter, 0);
    ImageHolder shot(RIT_GRAY);
    element.Shot(shot.image);
    int error = 0;
    element.Inspect(&error);
    element.GetResult();
    // Offset and Unbias run between BeginAlign and EndAlign, the bracket compensation uses, and
    // the element is drawn again afterwards.
    element.BeginAlign();
    element.Offset(2.5, -1.5, 0);
    element.Unbias(10.0, 10.0, 30.0);
    element.EndAlign(0);
    element.Show(&painter, 0);
    element.Shot(nullptr);
}

}  // namespace

const std::vector<int>& AllKinds()
{
    // The scan over kinds -4200 to 2500 runs once, on the first call; each probe element is freed
    // at once, and the list comes out ascending because the loop counts upwards.
    static const std::vector<int> kinds = [] {
        std::vector<int> found;
        for (int kind = -4200; kind <= 2500; ++kind) {
            if (MakeAny(kind))
                found.push_back(kind);
        }
        return found;
    }();
    return kinds;
}

std::unique_ptr<CUCObj> Make(int kind) { return MakeAny(kind); }

std::vector<std::uint8_t> BodyOf(CUCObj& element)
{
    ZkMemoryStream stream;
    // Serialize with 0 writes the body into the stream.
    element.Serialize(&stream, 0);
    return stream.Bytes();
}

std::vector<std::uint8_t> DefaultBody(int kind)
{
    std::unique_ptr<CUCObj> element = Make(kind);
    if (!element)
        return {};
    // Created with name "e1" and -1, -1 so the body holds the kind's default shape; an unknown
    // kind gives an empty body.
    element->Create(nullptr, "e1", -1, -1);
    return BodyOf(*element);
}

// Steps in order: read the body; if it is refused, only use the element. Otherwise write it, read
// that into a fresh element and compare its write byte for byte; then use it on the canvas, check
// the clone's body and reread the used body. The first broken rule ends the check with its text.
Outcome Check(int kind, const std::vector<std::uint8_t>& body)
{
    Outcome outcome;
    std::unique_ptr<CUCObj> element = Make(kind);
    if (!element) {
        outcome.failure = "no element of kind " + std::to_string(kind);
        return outcome;
    }
    outcome.read = ReadInto(*element, body);
    if (!outcome.read) {
        // A refused body returns with read false and no failure, but only after UseOnCanvas has
        // run on the element.
        UseOnCanvas(*element);  // a refused body leaves an element that still works
        return outcome;
    }

    const std::vector<std::uint8_t> written = BodyOf(*element);
    std::unique_ptr<CUCObj> again = Make(kind);
    if (!ReadInto(*again, written)) {
        outcome.failure = "the body it wrote does not read back";
        return outcome;
    }
    if (BodyOf(*again) != written) {
        outcome.failure = "read, write and read again give another object";
        return outcome;
    }

    UseOnCanvas(*element);
    const std::vector<std::uint8_t> used = BodyOf(*element);
    std::unique_ptr<CUCObj> copy(element->Clone(nullptr));
    if (!copy || BodyOf(*copy) != used) {
        outcome.failure = "the clone writes another body";
        return outcome;
    }
    std::unique_ptr<CUCObj> reread = Make(kind);
    if (!ReadInto(*reread, used))
        outcome.failure = "after use on the canvas the body it wrote does not read back";
    return outcome;
}

}  // namespace ElementBodyCheck
