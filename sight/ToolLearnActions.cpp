// Learn actions on a sight's tool over a copy of the sight's current frame.
#include "ToolLearnActions.h"

#include "CSightView.h"
#include "ZkImage.h"
#include "ZkReadings.h"

#include <QStringList>

#include <memory>

namespace {

// Lets the frame copy be freed with zkDestroyImage on every return path.
struct ImageDestroy {
    void operator()(ZkImageRec* image) const noexcept { zkDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<ZkImageRec, ImageDestroy>;

/// A copy of the current frame of the tool's sight; null when it is in none or there is no frame.
ImagePtr SightFrame(const CCaliber* tool)
{
    auto* sight = dynamic_cast<CSightView*>(tool->GetDelegate());
    // A small image is created for CopyCurrentFrame to fill; a failed create, a tool outside any
    // sight or a failed copy all give null, and the unique_ptr frees the image.
    ImagePtr frame(zkCreateImage(24, 1, 1));
    if (!sight || !frame || !sight->CopyCurrentFrame(frame.get()))
        return nullptr;
    return frame;
}

// Six significant digits: 3.14159265 shows as 3.14159 and 1234567 as 1.23457e+06.
QString Number(double value) { return QString::number(value, 'g', 6); }

// Text readings show their first text in quotes (empty quotes when there is none); numeric
// readings need at least one element's numbers, else the text is empty; one number prints bare,
// several as a tuple, e.g. 3 and 4.5 give (3, 4.5).
QString ElementText(const ZkReadings::Reading& r)
{
    if (r.type == ZRD_TEXT)
        return QStringLiteral("\"%1\"").arg(r.texts.empty() ? QString() : QString::fromStdString(r.texts[0]));
    const int per = zrdNumbersPerElement(r.type);
    if (per <= 0 || r.numbers.size() < std::size_t(per))
        return QString();
    if (per == 1)
        return Number(r.numbers[0]);
    QStringList parts;
    for (int i = 0; i < per; ++i)
        parts << Number(r.numbers[std::size_t(i)]);
    return QStringLiteral("(%1)").arg(parts.join(QStringLiteral(", ")));
}

}  // namespace

QString LearnActionText(LearnAction action)
{
    switch (action) {
    case LearnAction::Learn: return QString::fromUtf8("学习");
    case LearnAction::ClearSamples: return QString::fromUtf8("清除样本");
    case LearnAction::Test: return QString::fromUtf8("测试");
    }
    // Reached only for a value outside the enum.
    return QString();
}

LearnActionOutcome RunLearnAction(CCaliber* tool, LearnAction action)
{
    LearnActionOutcome outcome;
    if (!tool)
        return outcome;
    if (action == LearnAction::ClearSamples) {
        // Clearing counts as a change only when the tool had been taught; it needs no frame, so it
        // runs before the frame is taken.
        outcome.changed = tool->IsLearned();
        tool->ClearLearned();
        outcome.done = true;
        outcome.text = QString::fromUtf8("样本已清除");
        return outcome;
    }
    const ImagePtr frame = SightFrame(tool);
    if (!frame) {
        outcome.text = QString::fromUtf8("视场没有图像");
        return outcome;
    }
    if (action == LearnAction::Learn) {
        // Only a return of 1 counts as success, and only success marks the taught model as
        // changed.
        outcome.done = outcome.changed = tool->Learn(frame.get(), nullptr) == 1;
        outcome.text = QString::fromUtf8(outcome.done ? "学习成功" : "学习失败");
        return outcome;
    }
    tool->Shot(frame.get());
    int error = 0;
    // error starts at 0 and appears in the failure text as Inspect left it; Test never sets
    // changed.
    const bool passed = tool->Inspect(&error) == 1;
    tool->Shot(nullptr);  // the copy goes at the end of this call: the tool must not keep it
    outcome.done = true;
    outcome.text = passed ? QString::fromUtf8("测试通过") : QString::fromUtf8("测试未通过（错误%1）").arg(error);
    // Up to four reading items follow the pass or fail text, after two spaces.
    const QString summary = ReadingsSummary(tool->GetResult(), 4);
    if (!summary.isEmpty())
        outcome.text += QStringLiteral("  ") + summary;
    return outcome;
}

QString ReadingsSummary(const ZkReadings* record, int maxItems)
{
    QStringList items;
    // A null record gives an empty string; maxItems counts items written, so skipped pass and
    // error readings do not use it up.
    for (int i = 0; record && i < record->Count() && items.size() < maxItems; ++i) {
        const ZkReadings::Reading& r = *record->At(i);
        if (r.tag == "pass" || r.tag == "error")
            continue;
        const QString tag = QString::fromStdString(r.tag);
        if (r.list) {
            const int per = zrdNumbersPerElement(r.type);
            // A list shows its element count: texts for text lists, otherwise numbers divided by
            // numbers per element, e.g. 6 numbers at 2 per element under tag pts give pts[3].
            const std::size_t count = r.type == ZRD_TEXT ? r.texts.size() : per > 0 ? r.numbers.size() / std::size_t(per) : 0;
            items << QStringLiteral("%1[%2]").arg(tag).arg(count);
        } else {
            items << QStringLiteral("%1=%2").arg(tag, ElementText(r));
        }
    }
    return items.join(QLatin1Char(' '));
}
