// The float factors that turn block-moment sums into bounds of the cross-correlation score.
#pragma once

namespace tremova {

/// The allowances BlockMomentBounds::Bound takes, per search, as the float factors its bounds apply.
struct BlockBoundTerms {
    float up;        // of m towards the high bound: at least 1 + 2 gamma_(k+1)
    float down;      // and the low one: (1 - gamma_(k+1)) (1 - 4u) or below
    float growth;    // of d: at least (1 + 2 gamma_k)(1 + 4u)
    float most;      // at least the largest sum the pixels allow
    float rounds;    // a high bound from it on may mean a sum past 2^24, whose walk rounds
    float high;      // the high bound's last factor, 1 + 8u or more, and with the walk's allowance
    float highWalk;
    float low;       // the low bound's, 1 - 8u or less
    float lowWalk;
};

}  // namespace tremova
