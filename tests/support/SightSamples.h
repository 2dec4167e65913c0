// Sample sights for the body-stream, project-file and benchmark code: every element class, a
// frame, units, scales, a robot map and a compensation record, all away from their defaults.
#pragma once

#include "CCaliber.h"
#include "CSightView.h"
#include "CUCObj.h"
#include "ElementFactory.h"
#include "VisionToolKindTable.h"
#include "ZkParamInfo.h"

#include <QString>

#include <cstdint>
#include <vector>

/// The 31 measuring-element kinds with a class.
inline const std::vector<int>& SampleMeasureKinds()
{
    static const std::vector<int> kinds = {2306, 2307, 2308, 2309, 2310, 2311, 2312, 2313, 2314, 2315, 2316,
                                           2317, 2386, 2387, 2388, 2389, 1802, 1803, 1804, 1807, 1808, 1809,
                                           1810, 1812, 1852, 1853, 1854, 1855, 1856, 1857, 1858};
    return kinds;
}

/// The eight mark kinds.
inline const std::vector<int>& SampleMarkKinds()
{
    static const std::vector<int> kinds = {-4095, -4094, -4093, -4085, -4084, -4083, -4073, -4055};
    return kinds;
}

/// A frame of a pattern that changes with `seed`; the caller destroys it.
inline ZkImage SampleFrame(int type, int width, int height, int seed)
{
    ZkImage image = zkCreateImage(type, width, height);
    std::uint8_t* data = zkiGetData(image);
    for (std::size_t i = 0; i < zkiGetSize(image); ++i)
        data[i] = static_cast<std::uint8_t>((i * 7 + seed * 13) ^ (i >> 5));
    return image;
}

/// Feeds a sample frame to a view.
inline void FeedSampleFrame(CSightView& view, int type, int width, int height, int seed)
{
    ZkImage frame = SampleFrame(type, width, height, seed);
    view.FeedFrame(frame, 0);
    zkDestroyImage(frame);
}

/// Moves the first number setting of an element that has one to a third of its range.
inline void NudgeFirstSetting(CUCObj* element)
{
    for (int i = 0; i < element->GetParamCount(); ++i) {
        ZkParamInfo info;
        if (!element->GetParamInfo(i, &info) || info.maximum <= info.minimum)
            continue;
        if (info.kind == ZkParamKind::Int || info.kind == ZkParamKind::Real) {
            double v = info.minimum + (info.maximum - info.minimum) / 3.0;
            if (info.kind == ZkParamKind::Int)
                v = static_cast<double>(static_cast<long long>(v));
            if (v != info.value && element->SetParamValue(i, v, info.text))
                return;
        }
    }
}

/// Fills an empty sight with one element of every class (`toolStep` picks every n-th tool kind),
/// a `frameType` frame of `width` x `height` and non-default units, map and compensation.
inline void FillSampleSight(CSightView& view, int seed, int frameType = 24, int width = 96, int height = 64,
                            int measureCopies = 1, int toolStep = 1)
{
    FeedSampleFrame(view, frameType, width, height, seed);
    int step = 0;
    for (int copy = 0; copy < measureCopies; ++copy) {
        for (int kind : SampleMeasureKinds()) {
            CUCObj* e = kind >= 2306 && kind <= 2433 ? CreateLineElement(kind) : CreateAreaElement(kind);
            e->Create(&view, nullptr, 0, 0);
            e->SetClientRect(5 + step % 40, 6 + step % 30, 20 + step % 11, 14 + step % 7);
            e->SetLineWidth(1 + step % 3);
            e->SetBorderColor(zkRgba(step * 9 % 256, 40, 200, 0));
            NudgeFirstSetting(e);
            view.AddMeasureElement(e, QString(), false);
            ++step;
        }
    }
    for (int kind : SampleMarkKinds()) {
        CUCObj* mark = CreateMarkElement(kind);
        mark->Create(&view, nullptr, 0, 0);
        mark->SetClientRect(8 + step % 50, 4 + step % 20, 18, 12);
        mark->SetCaption("标记 mark");
        mark->SetVisible(kind != -4084);
        NudgeFirstSetting(mark);
        view.AddMark(mark, QStringLiteral("mark"), false);
        ++step;
    }
    for (int i = 0; i < GetVisionToolCount(); i += toolStep) {
        CCaliber* tool = view.CreateTool(VisionToolKindTable[i].kind, false);
        tool->SetClientRect(3 + i, 5 + i, 30 + i, 24);
        NudgeFirstSetting(tool);
    }
    CUnitExchange* ue = view.GetUE();
    ue->SetUnit(1);
    ue->SetReferArea(2.5);
    ue->SetReferLength(3.5);
    ue->SetScaleEx(0.0125 * (seed + 1), 0.015);
    view.RecalcMeasureElements();  // the values in the new unit, as a loaded sight computes them
    CRobotSpaceMap& map = view.RobotMap();
    map.m_affine[0] = 0.5;
    map.m_affine[2] = -12.25 + seed;
    map.m_affineCalibrated = true;
    map.m_lens.m_cameraMatrix[0] = 1200.5;
    map.m_lens.m_distortion[1] = -0.03;
    map.m_lens.m_imageWidth = width;
    map.m_lens.m_imageHeight = height;
    CCompensate2dParams& comp = view.GetCompensation();
    comp.mode = 2;
    comp.note = QStringLiteral("补偿 note");
    comp.rotation = 1;
    comp.mark1Name = QString::fromStdString(view.GetToolList().front()->GetName());
    comp.mark2Name = QString();
    comp.toolNames = QStringList{QString::fromStdString(view.GetToolList().back()->GetName()), QStringLiteral("blob1")};
    comp.alignImage = 0;
    comp.referenceX = 31.5;
    comp.referenceY = -4.75;
    comp.referenceAngle = 12.5;
    comp.referenceLearned = 1;
}
