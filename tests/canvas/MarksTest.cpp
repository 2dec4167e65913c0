// Marks: their own settings, body round trips and the picture's image ownership.
#include "Marks.h"
#include "ZkParamInfo.h"
#include "ZkStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Checks mark objects: each kind's settings survive a body written to a memory stream and read
// back, and survive a clone. A picture keeps its own copy of any image it is given, a line moves
// and turns both ends, settings appear as option rows, and a plain point mark's body keeps its
// earlier size. Serialize with 0 writes to the stream, and with 1 it reads the same stream into a
// new object of the same kind.
TEST(Marks, EveryKindRoundTripsWithItsSettings)
{
    // Each case holds the subclass code, a factory, a step that changes settings before writing,
    // and a check run on both the read-back object and a clone.
    struct Case {
        int kind;
        std::function<CUCObj*()> make;
        std::function<void(CUCObj*)> set;
        std::function<void(CUCObj*)> check;
    };
    const Case cases[] = {
        {-4095, [] { return new CMark; },
         [](CUCObj* o) {
             auto* m = static_cast<CMark*>(o);
             m->SetInnerStyle(ZMI_DIAGONAL);
             m->SetOuterStyle(ZMO_CIRCLE | ZMO_RECT);
             m->SetClientRect(10, 10, 23, 23);
             EXPECT_EQ(m->GetCurPos(), (__zk_point_{21, 21})) << "centred: the rectangle's centre";
             m->SetCentered(false);
             EXPECT_EQ(m->GetCurPos(), (__zk_point_{10, 10})) << "the rectangle hangs from the position";
             // Positioning after SetCentered(false) means the body must carry the uncentred flag,
             // which the check confirms.
             m->SetCurPos(40, 50);
         },
         [](CUCObj* o) {
             auto* m = static_cast<CMark*>(o);
             EXPECT_EQ(m->GetCurPos(), (__zk_point_{40, 50}));
             EXPECT_EQ(m->GetInnerStyle(), ZMI_DIAGONAL);
             EXPECT_EQ(m->GetOuterStyle(), ZMO_CIRCLE | ZMO_RECT);
             EXPECT_FALSE(m->IsCentered());
         }},
        {-4094, [] { return new CLabel; },
         [](CUCObj* o) {
             o->SetCaption("标签");
             static_cast<CLabel*>(o)->SetTextColor(zkRgba(1, 2, 3));
             static_cast<CLabel*>(o)->SetFontSize(30);
         },
         [](CUCObj* o) {
             EXPECT_EQ(o->GetCaption(), "标签");
             EXPECT_EQ(static_cast<CLabel*>(o)->GetTextColor(), zkRgba(1, 2, 3));
             EXPECT_EQ(static_cast<CLabel*>(o)->GetFontSize(), 30);
         }},
        {-4093, [] { return new CPicture; },
         [](CUCObj* o) {
             ZkImage image = zkCreateImage(RIT_GRAY, 3, 2);
             zkiGetData(image)[1] = 8;
             // SetImage copies, so destroying the caller's image straight away still leaves width
             // 3 and byte 8 for the check to read back.
             static_cast<CPicture*>(o)->SetImage(image);
             zkDestroyImage(image);
         },
         [](CUCObj* o) {
             ZkImage image = static_cast<CPicture*>(o)->GetImage();
             ASSERT_NE(image, nullptr);
             EXPECT_EQ(zkiGetWidth(image), 3);
             EXPECT_EQ(zkiGetData(image)[1], 8);
         }},
        {-4085, [] { return new CLine; },
         [](CUCObj* o) {
             static_cast<CLine*>(o)->SetEndPoint(0, 5, 6);
             static_cast<CLine*>(o)->SetEndPoint(1, 50, 60);
             static_cast<CLine*>(o)->SetEndMarks(2);
         },
         [](CUCObj* o) {
             EXPECT_EQ(static_cast<CLine*>(o)->GetEndPoint(1), (__zk_point_{50, 60}));
             EXPECT_EQ(static_cast<CLine*>(o)->GetEndMarks(), 2);
         }},
        {-4084, [] { return new CZeroPos; }, [](CUCObj*) {}, [](CUCObj*) {}},
        {-4083, [] { return new CReferPos; }, [](CUCObj*) {}, [](CUCObj*) {}},
        {-4073, [] { return new CComment; }, [](CUCObj* o) { o->SetCaption("note"); o->SetLineWidth(4); },
         [](CUCObj* o) { EXPECT_EQ(o->GetCaption(), "note"); EXPECT_EQ(o->GetLineWidth(), 4); }},
        {-4055, [] { return new CShapeEx; }, [](CUCObj* o) { static_cast<CShapeEx*>(o)->SetShapeType(ZST_DIAMOND); },
         [](CUCObj* o) { EXPECT_EQ(static_cast<CShapeEx*>(o)->GetShapeType(), ZST_DIAMOND); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CUCObj> mark(c.make());
        EXPECT_EQ(mark->GetSubclassType(), c.kind);
        // Create gives the name "m1", which the read-back object must report.
        mark->Create(nullptr, "m1", -1, -1);
        c.set(mark.get());
        ZkMemoryStream s;
        ASSERT_TRUE(mark->Serialize(&s, 0)) << c.kind;
        std::unique_ptr<CUCObj> back(c.make());
        ASSERT_TRUE(back->Serialize(&s, 1)) << c.kind;
        EXPECT_EQ(back->GetName(), "m1");
        EXPECT_EQ(back->GetCurRect(), mark->GetCurRect()) << c.kind;
        c.check(back.get());
        // The clone is checked by the same step as the read-back object.
        std::unique_ptr<CUCObj> copy(mark->Clone(nullptr));
        c.check(copy.get());
        EXPECT_EQ(mark->Inspect(nullptr), 0) << "marks never inspect";
    }
}

TEST(Marks, PictureOwnsACopyAndKeepsItOnItsOwnHandle)
{
    CPicture picture;
    ZkImage image = zkCreateImage(RIT_RGB, 4, 4);
    ASSERT_TRUE(picture.SetImage(image));
    ZkImage own = picture.GetImage();
    // The picture holds a handle different from the caller's, so the caller may destroy its own.
    EXPECT_NE(own, image);
    zkDestroyImage(image);  // the picture does not depend on the caller's image
    EXPECT_TRUE(picture.SetImage(own));
    EXPECT_EQ(picture.GetImage(), own) << "its own handle changes nothing";
    // Null is accepted and returns true but leaves the current image in place.
    EXPECT_TRUE(picture.SetImage(nullptr));
    EXPECT_EQ(picture.GetImage(), own);
    std::unique_ptr<CUCObj> copy(picture.Clone(nullptr));
    EXPECT_NE(static_cast<CPicture*>(copy.get())->GetImage(), own) << "a clone has its own image";
}

TEST(Marks, LineEndMarksAndMovingKeepTheEnds)
{
    CLine line;
    line.SetEndMarks(7);
    // Only some values are kept: 7 falls back to 0, while 2 is kept in the first test.
    EXPECT_EQ(line.GetEndMarks(), 0) << "any other value means none";
    line.SetEndPoint(0, 0, 0);
    line.SetEndPoint(1, 10, 0);
    line.Move(5, 5);
    EXPECT_EQ(line.GetEndPoint(0), (__zk_point_{5, 5}));
    // Move shifts both ends by (5, 5): (0, 0)–(10, 0) becomes (5, 5)–(15, 5).
    EXPECT_EQ(line.GetCurRect(), (__zk_rect{5, 5, 15, 5}));
    line.BeginAlign();
    // Between BeginAlign and EndAlign, this call takes the end (15, 5), 10 to the right of (5, 5),
    // to (5, 15), 10 below it.
    line.Unbias(5, 5, 90);
    line.EndAlign(0);
    EXPECT_EQ(line.GetEndPoint(1), (__zk_point_{5, 15}));
}

TEST(MarkSettings, CaptionColoursAndThePictureFileAreRowsOfTheOptionsWindow)
{
    CLabel label;
    ASSERT_EQ(label.GetParamCount(), 3);
    ZkParamInfo row;
    ASSERT_TRUE(label.GetParamInfo(1, &row));
    EXPECT_EQ(row.kind, ZkParamKind::Color);
    // Row 0 takes the caption from the text argument; row 1, the colour row, reads the number as
    // 0xRRGGBB, so red is 0x10 and blue 0x30.
    EXPECT_TRUE(label.SetParamValue(0, 0, "点赞！"));
    EXPECT_TRUE(label.SetParamValue(1, 0x102030, ""));
    EXPECT_EQ(label.GetCaption(), "点赞！");
    EXPECT_EQ(label.GetBorderColor().red, 0x10);
    EXPECT_EQ(label.GetBorderColor().blue, 0x30);
    // The three rows are numbered 0 to 2, so 3 is refused.
    EXPECT_FALSE(label.GetParamInfo(3, &row));

    CPicture picture;
    ASSERT_EQ(picture.GetParamCount(), 4);
    ASSERT_TRUE(picture.GetParamInfo(3, &row));
    EXPECT_EQ(row.kind, ZkParamKind::File);
    // A missing file makes row 3 fail and leaves the picture without an image.
    EXPECT_FALSE(picture.SetParamValue(3, 0, "/no/such/picture.bmp"));
    EXPECT_EQ(picture.GetImage(), nullptr);
    const std::string path = std::string(QUEL_SOURCE_DIR) + "/res/zol/resource/thumb_page_left.bmp";
    EXPECT_TRUE(picture.SetParamValue(3, 0, path));
    ASSERT_NE(picture.GetImage(), nullptr);
    // The resource picture, found through QUEL_SOURCE_DIR, is 20 pixels wide.
    EXPECT_EQ(zkiGetWidth(picture.GetImage()), 20);
    std::unique_ptr<CUCObj> copy(picture.Clone(nullptr));
    ASSERT_TRUE(copy->GetParamInfo(3, &row));
    EXPECT_EQ(row.text, path) << "a copy keeps its file";
}

TEST(Marks, APlainPointMarkKeepsTheBodyItHadBeforeStyles)
{
    CMark plain;
    plain.Create(nullptr, "pos1", -1, -1);
    ZkMemoryStream plainBody;
    ASSERT_TRUE(plain.Serialize(&plainBody, 0));
    CMark styled;
    styled.Create(nullptr, "pos1", -1, -1);
    styled.SetOuterStyle(ZMO_CIRCLE);
    ZkMemoryStream styledBody;
    ASSERT_TRUE(styled.Serialize(&styledBody, 0));
    // Three ints of 5 bytes each: 3 × 5 = 15 bytes more.
    EXPECT_EQ(styledBody.Bytes().size(), plainBody.Bytes().size() + 3 * 5) << "three tagged ints more";

    // an older body read into a styled mark gives the plain look back
    CMark back;
    back.SetOuterStyle(ZMO_RECT);
    back.SetInnerStyle(ZMI_DOT);
    back.SetCentered(false);
    // Reading the plain body resets whatever was set before to outer 0, inner ZMI_CROSS and
    // centred.
    ASSERT_TRUE(back.Serialize(&plainBody, 1));
    EXPECT_EQ(back.GetOuterStyle(), 0);
    EXPECT_EQ(back.GetInnerStyle(), ZMI_CROSS);
    EXPECT_TRUE(back.IsCentered());
}
