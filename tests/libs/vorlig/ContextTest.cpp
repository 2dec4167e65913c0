// Tests of context creation, the view, pen and brush exports and the current-context rule.
#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "FaultLog.h"
#include "Z3dContext.h"
#include "VorligTestSupport.h"

using namespace vorligtest;

namespace {

// Coordinates are compared exactly, so a caller passes values the library rounds already rounded;
// the flag must always read back 0.
void ExpectPoint(const Z3dPoint& p, double x, double y, double z)
{
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.z, z);
    EXPECT_EQ(p.flag, 0);
}

}  // namespace

TEST(VorligCreate, RejectsWhatIsNotAWindowWithLastErrorMinus3)
{
    // A zero-width surface stands for a window that cannot be drawn to; the seeded 7 shows the
    // failure overwrites the last error with -3 instead of leaving it.
    Z3dOffscreen empty{0, 10};
    for (Z3dWindow window : {Z3dWindow{0}, WindowOf(empty)}) {
        zkeSetLastError(7);
        EXPECT_EQ(z3dCreateContext(window, 0), nullptr);
        EXPECT_EQ(zkeGetLastError(), -3);
    }
    Z3dOffscreen surface{kSide, kSide};
    Z3dContext* ctx = z3dCreateContext(WindowOf(surface), 0);
    ASSERT_NE(ctx, nullptr);
    // A successful create resets the last error to 0.
    EXPECT_EQ(zkeGetLastError(), 0);
    EXPECT_EQ(ctx->width, kSide);
    EXPECT_GT(ctx->glVersion, 65536);
    // Destroy returns nonzero on success and 0 on failure, as the null-context test checks.
    EXPECT_NE(z3dDestroyContext(ctx), 0);
}

TEST(VorligCreate, NullContextGivesEachExportsFailureValue)
{
    Z3dPen pen{1, 0, 0};
    Z3dBrush brush{9, 0, 0};
    const double xyz[3] = {0, 0, 0};
    // Each export meets a null context by returning its failure value: 0, nullptr, a zero scale or
    // a zeroed point.
    EXPECT_EQ(z3dDestroyContext(nullptr), 0);
    EXPECT_EQ(z3dClear(nullptr, -1, 1), 0);
    EXPECT_EQ(z3dFlush(nullptr), 0);
    EXPECT_EQ(z3dSetViewScale(nullptr, 2), nullptr);
    EXPECT_EQ(z3dGetViewScale(nullptr), 0.0f);
    EXPECT_EQ(z3dSetViewEye(nullptr, Z3dPoint{1, 2, 3, 0}), nullptr);
    ExpectPoint(z3dGetViewEye(nullptr), 0, 0, 0);
    ExpectPoint(z3dGetViewAngle(nullptr), 0, 0, 0);
    EXPECT_EQ(z3dSelectPen(nullptr, &pen), nullptr);
    EXPECT_EQ(z3dSelectBrush(nullptr, &brush), nullptr);
    EXPECT_EQ(z3dDrawPoint(nullptr, 0, 0, 0, nullptr), nullptr);
    EXPECT_EQ(z3dDrawLineE3(nullptr, 0, 0, 0, 1, 1, 1, nullptr), nullptr);
    EXPECT_EQ(z3dDrawCloud(nullptr, xyz, 1, nullptr), nullptr);
}

using VorligView = OffscreenTest;

TEST_F(VorligView, NewContextHoldsTheDefaults)
{
    EXPECT_EQ(z3dGetViewScale(m_ctx), 1.0f);
    ExpectPoint(z3dGetViewAngle(m_ctx), 0, 0, 0);
    ExpectPoint(z3dGetViewOffset(m_ctx), 0, 0, 0);
    ExpectPoint(z3dGetViewEye(m_ctx), 100, 0, 0);
    ExpectPoint(z3dGetViewObject(m_ctx), 0, 0, 1);
    ExpectPoint(z3dGetViewOrient(m_ctx), 100, 0, 0);
    EXPECT_EQ(m_ctx->layer, 0);
    EXPECT_EQ(m_ctx->flags, 3);
    EXPECT_EQ(m_ctx->background, 0u);
    EXPECT_NE(m_ctx->zikLogo, 0u);
}

TEST_F(VorligView, SettersStoreAtFloatPrecision)
{
    // A setter keeps a float, so 0.1 reads back as 0.10000000149011612 and 1e10 as its float
    // rounding, while the input flag 42 comes back as 0.
    const double rounded = static_cast<float>(0.1);  // 0.10000000149011612
    const Z3dPoint p{0.1, -2.5, 1e10, 42};
    using Setter = Z3dContext* (*)(Z3dContext*, Z3dPoint);
    using Getter = Z3dPoint (*)(Z3dContext*);
    const std::vector<std::pair<Setter, Getter>> pairs = {
        {z3dSetViewAngle, z3dGetViewAngle}, {z3dSetViewOffset, z3dGetViewOffset}, {z3dSetViewEye, z3dGetViewEye},
        {z3dSetViewObject, z3dGetViewObject}, {z3dSetViewOrient, z3dGetViewOrient}};
    // Each setter returns the context it was given, which lets calls be chained.
    for (const auto& [set, get] : pairs) {
        EXPECT_EQ(set(m_ctx, p), m_ctx);
        ExpectPoint(get(m_ctx), rounded, -2.5, static_cast<float>(1e10));
    }
    EXPECT_EQ(z3dSetViewScale(m_ctx, 0.1), m_ctx);
    EXPECT_EQ(z3dGetViewScale(m_ctx), 0.1f);
}

TEST_F(VorligView, SelectingPenAndBrushReturnsThePreviousOne)
{
    Z3dPen dashed{3, Rgb(1, 2, 3), 1};
    Z3dPen* defaultPen = z3dSelectPen(m_ctx, &dashed);
    ASSERT_NE(defaultPen, nullptr);
    EXPECT_EQ(defaultPen->width, 1);
    EXPECT_EQ(defaultPen->color, Rgb(255, 255, 255));
    EXPECT_EQ(defaultPen->style, 0);
    // Selecting null puts the default back and returns the pen it replaced; the next null select
    // therefore returns the default itself.
    EXPECT_EQ(z3dSelectPen(m_ctx, nullptr), &dashed);
    EXPECT_EQ(z3dSelectPen(m_ctx, nullptr), defaultPen);

    Z3dBrush hatched{5, 7, Rgb(9, 9, 9)};
    Z3dBrush* defaultBrush = z3dSelectBrush(m_ctx, &hatched);
    ASSERT_NE(defaultBrush, nullptr);
    EXPECT_EQ(defaultBrush->spacing, 9);
    EXPECT_EQ(defaultBrush->hatch, 0);
    EXPECT_EQ(defaultBrush->color, 0u);
    EXPECT_EQ(z3dSelectBrush(m_ctx, nullptr), &hatched);
    // After the null select the context's current brush is the default again.
    EXPECT_EQ(m_ctx->pCurBrush, defaultBrush);
}

// Each export runs inside one fixture, so the checks below see the context that the fixture
// created.
class VorligCurrent : public OffscreenTest {
protected:
    // Every export that touches GL, run once on the fixture's context.
    std::vector<std::pair<std::string, std::function<void()>>> Exports()
    {
        // The lambda captures this array by value, copying it, so it is still valid when the
        // lambda runs after Exports has returned.
        const double cloud[6] = {0, 0, 0, 10, 10, 0};
        return {
            {"point", [this] { EXPECT_NE(z3dDrawPoint(m_ctx, 1, 2, 3, nullptr), nullptr); }},
            {"line", [this] { EXPECT_NE(z3dDrawLine(m_ctx, 0, 0, 0, 5, 5, 5, nullptr), nullptr); }},
            {"cloud", [this, cloud] { EXPECT_NE(z3dDrawCloud(m_ctx, cloud, 2, nullptr), nullptr); }},
            {"flush", [this] { EXPECT_NE(z3dFlush(m_ctx), 0); }},
            {"clear", [this] { EXPECT_NE(z3dClear(m_ctx, 0, 1), 0); }},
        };
    }
};

// Each export must release the context it took before it returns, and so must creating and
// destroying a second context.
TEST_F(VorligCurrent, NothingIsLeftCurrentAfterAnExport)
{
    ASSERT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    for (const auto& [name, call] : Exports()) {
        call();
        EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT) << name;
    }
    Z3dOffscreen other{8, 8};
    Z3dContext* second = z3dCreateContext(WindowOf(other), 0);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    EXPECT_NE(z3dDestroyContext(second), 0);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

// An export run while the caller has its own context current must restore both that context and
// its draw surface afterwards.
TEST_F(VorligCurrent, TheCallersOwnContextIsGivenBack)
{
    Z3dOffscreen mine{8, 8};
    Z3dContext* callers = z3dCreateContext(WindowOf(mine), 0);
    ASSERT_NE(callers, nullptr);
    ASSERT_TRUE(callers->binding->MakeCurrent());
    const EGLContext before = eglGetCurrentContext();
    const EGLSurface surfaceBefore = eglGetCurrentSurface(EGL_DRAW);
    for (const auto& [name, call] : Exports()) {
        call();
        EXPECT_EQ(eglGetCurrentContext(), before) << name;
        EXPECT_EQ(eglGetCurrentSurface(EGL_DRAW), surfaceBefore) << name;
    }
    Z3dOffscreen other{8, 8};
    EXPECT_NE(z3dDestroyContext(z3dCreateContext(WindowOf(other), 0)), 0);
    EXPECT_EQ(eglGetCurrentContext(), before);
    // Until this point the caller's context is still current after the other context has been
    // created and destroyed.
    EXPECT_NE(z3dDestroyContext(callers), 0);  // it was current: destroying it releases the thread
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST_F(VorligCurrent, TwoThreadsShareOneContext)
{
    // 300 points from each thread, with a flush every 50, make the two threads contend for the one
    // context many times.
    constexpr int kPerThread = 300;
    auto work = [this](double y) {
        for (int i = 0; i < kPerThread; ++i) {
            if (!z3dDrawPoint(m_ctx, i - 150.0, y, 0, nullptr)) return false;
            if (i % 50 == 0 && !z3dFlush(m_ctx)) return false;
        }
        // A thread succeeds only if it also ends with no context current.
        return eglGetCurrentContext() == EGL_NO_CONTEXT;
    };
    auto a = std::async(std::launch::async, work, 100.0);
    auto b = std::async(std::launch::async, work, -100.0);
    // The 60-second limit turns a deadlock into a failed assertion instead of a hung test.
    ASSERT_EQ(a.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    ASSERT_EQ(b.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(a.get());
    EXPECT_TRUE(b.get());
    // 2 x 300 = 600 strokes shows that no point was lost to the other thread and that the flushes
    // kept the recorded strokes.
    EXPECT_EQ(m_ctx->strokes.Count(), 2u * kPerThread);
}

// A context held current elsewhere cannot be made current: every export fails at once instead of
// waiting, and destroying still releases what it can.
TEST(VorligBusy, ExportsFailWhenTheContextCannotBeMadeCurrent)
{
    Z3dOffscreen surface{16, 16};
    Z3dContext* ctx = z3dCreateContext(WindowOf(surface), 0);
    ASSERT_NE(ctx, nullptr);
    // A draw that succeeds first shows the context works, so the failures below come only from its
    // being held.
    ASSERT_NE(z3dDrawPoint(ctx, 0, 0, 0, nullptr), nullptr);
    ASSERT_TRUE(ctx->binding->MakeCurrent());  // held by this thread, outside any export

    auto elsewhere = std::async(std::launch::async, [ctx] {
        const double xyz[3] = {1, 2, 3};
        // Destroy is in the list too: it must return 0 while another thread holds the context.
        std::vector<bool> failed = {
            z3dFlush(ctx) == 0,
            z3dClear(ctx, -1, 1) == 0,
            z3dDrawPoint(ctx, 1, 1, 1, nullptr) == nullptr,
            z3dDrawCloud(ctx, xyz, 1, nullptr) == nullptr,
            z3dDestroyContext(ctx) == 0,
        };
        return failed;
    });
    // If an export waited for the context instead of failing, it would never return, and this
    // 30-second limit would catch that.
    ASSERT_EQ(elsewhere.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(elsewhere.get(), std::vector<bool>(5, true));
    // Releases the hold taken above so that this thread does not keep the context current after
    // the test.
    eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}
