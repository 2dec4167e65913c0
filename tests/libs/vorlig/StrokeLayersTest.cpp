// Tests of the layer searches and layer clearing over the stroke sequence, against plain scans.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <vector>

#include "Stroke.h"
#include "StrokeLayers.h"

namespace {

void Fill(StrokeSequence& sequence, const std::vector<int>& layers)
{
    StrokeSequence::Item at = sequence.End();
    for (int layer : layers) at = sequence.Insert(at, StrokeCreate(nullptr, "test", layer, 0).release());
}

// Index of an item, or -1 for End().
int IndexOf(StrokeSequence& sequence, StrokeSequence::Item item)
{
    // std::distance from First() gives the zero-based position; End() maps to -1 so the result
    // compares directly with the plain scan's "not found" value below.
    return item == sequence.End() ? -1 : static_cast<int>(std::distance(sequence.First(), item));
}

std::vector<int> LayersOf(StrokeSequence& sequence)
{
    std::vector<int> layers;
    // Reads the layers back front to back, so ClearLayer's leftovers can be compared with an
    // ordered list.
    for (auto item = sequence.First(); item != sequence.End(); ++item) layers.push_back((*item)->layer);
    return layers;
}

}  // namespace

TEST(VorligLayers, SearchesAgreeWithAPlainScanOnSortedSequences)
{
    // A fixed seed of 8 makes every run check the same 400 sequences.
    std::mt19937 random(8);
    for (int round = 0; round < 400; ++round) {
        // Lengths run 0 to 11 and layers 0 to 4, sorted, because the searches are only checked on
        // sorted input; targets -1 and 5 fall below and above every layer.
        std::vector<int> layers(random() % 12);
        for (int& layer : layers) layer = static_cast<int>(random() % 5);
        std::sort(layers.begin(), layers.end());
        StrokeSequence sequence;
        Fill(sequence, layers);
        for (int target = -1; target <= 5; ++target) {
            int lastNotAbove = -1;
            int firstEqual = -1;
            for (int i = 0; i < static_cast<int>(layers.size()); ++i) {
                // lastNotAbove is the last index whose layer is at most the target, or -1; for {0,
                // 1, 1, 3} and target 2 it is 2.
                if (layers[i] <= target) lastNotAbove = i;
                // firstEqual is the first index holding the target; in that example target 2 gives
                // -1, which FindLayerRun must answer with End().
                if (layers[i] == target && firstEqual < 0) firstEqual = i;
            }
            EXPECT_EQ(IndexOf(sequence, FindLayerPosition(sequence, target)), lastNotAbove)
                << ::testing::PrintToString(layers) << " target " << target;
            EXPECT_EQ(IndexOf(sequence, FindLayerRun(sequence, target)), firstEqual)
                << ::testing::PrintToString(layers) << " target " << target;
        }
    }
}

TEST(VorligLayers, ClearLayerRemovesOnlyThatLayer)
{
    // result is 1 in each case that removes strokes and 0 where none go; clear -1 empties a
    // non-empty sequence, and a layer that is absent, such as 1 in {0, 2}, leaves everything.
    struct Case { std::vector<int> layers; int clear; int result; std::vector<int> left; };
    const std::vector<Case> cases = {
        {{}, 0, 0, {}},
        {{}, -1, 0, {}},
        {{0, 0, 0}, 0, 1, {}},
        {{0, 1, 1, 2}, 1, 1, {0, 2}},
        {{0, 1, 1, 2}, 5, 0, {0, 1, 1, 2}},
        {{0, 2}, 1, 0, {0, 2}},
        {{1, 1, 3}, -1, 1, {}},
        {{0, 3, 3, 3}, 3, 1, {0}},
    };
    for (const Case& c : cases) {
        StrokeSequence sequence;
        Fill(sequence, c.layers);
        EXPECT_EQ(ClearLayer(sequence, c.clear), c.result) << ::testing::PrintToString(c.layers) << " clear " << c.clear;
        EXPECT_EQ(LayersOf(sequence), c.left) << ::testing::PrintToString(c.layers) << " clear " << c.clear;
    }
}
