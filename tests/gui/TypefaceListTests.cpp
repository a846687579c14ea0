/*
 * Tests the shared typeface list: the instance getInstance returns, looking up typefaces by exact
 * name, and deleting the list. The fixture deletes any list before and after each test, so each
 * test starts from an empty one. Fonts come from the embedded Roboto regular and bold data. The
 * tests expect addFromMemory to keep whatever is already under a name and to store nothing for
 * unusable data. add, in contrast, overwrites an entry, even with null.
 */
#include "gui/TypefaceList.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
    // Every test starts and ends without a list, as after the framework's shutdown.
    class TypefaceListTest : public ::testing::Test
    {
    protected:
        // After deletion, the next getInstance yields a new, empty list, as
        // DeletedListIsFollowedByAFreshEmptyOne checks.
        void SetUp() override       { delete vf::gui::TypefaceList::getInstance(); }
        void TearDown() override    { delete vf::gui::TypefaceList::getInstance(); }

        // The name is chosen freely, so one font can be registered under several names, or two
        // fonts can try for the same name.
        static void addRoboto (const char* name, bool bold)
        {
            vf::gui::TypefaceList::getInstance()->addFromMemory (name,
                                                                 bold ? BinaryData::RobotoBold_ttf : BinaryData::RobotoRegular_ttf,
                                                                 (size_t) (bold ? BinaryData::RobotoBold_ttfSize : BinaryData::RobotoRegular_ttfSize));
        }
    };

    TEST_F (TypefaceListTest, OneListUntilItIsDeleted)
    {
        auto* list = vf::gui::TypefaceList::getInstance();

        ASSERT_NE (list, nullptr);
        // A second call returns the same list while it exists.
        EXPECT_EQ (vf::gui::TypefaceList::getInstance(), list);
    }

    TEST_F (TypefaceListTest, AddedFontIsFoundUnderItsName)
    {
        addRoboto ("Roboto", false);
        auto* list = vf::gui::TypefaceList::getInstance();

        ASSERT_TRUE (list->contains ("Roboto"));
        auto typeface = list->find ("Roboto");
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "Roboto");
        // The style comes from the font data, not from the registered name.
        EXPECT_EQ (typeface->getStyle(), "Regular");
    }

    TEST_F (TypefaceListTest, FirstTypefaceUnderANameStays)
    {
        addRoboto ("Roboto", false);
        auto* list = vf::gui::TypefaceList::getInstance();
        const auto first = list->find ("Roboto");

        // The bold data under a taken name is ignored, so the pointer and the "Regular" style
        // stay.
        addRoboto ("Roboto", true);

        EXPECT_EQ (list->find ("Roboto"), first);
        EXPECT_EQ (list->find ("Roboto")->getStyle(), "Regular");
    }

    TEST_F (TypefaceListTest, NamesMatchExactly)
    {
        addRoboto ("Roboto Bold", true);
        auto* list = vf::gui::TypefaceList::getInstance();

        // Case changes, extra spaces, part of the name and the empty name must all miss.
        for (auto* other : { "roboto bold", "ROBOTO BOLD", "Roboto", "Roboto Bold ", " Roboto Bold", "" })
        {
            EXPECT_EQ (list->find (other), nullptr) << "'" << other << "'";
            EXPECT_FALSE (list->contains (other)) << "'" << other << "'";
        }

        EXPECT_NE (list->find ("Roboto Bold"), nullptr);
    }

    TEST_F (TypefaceListTest, AddReplacesTheTypefaceUnderAName)
    {
        addRoboto ("Regular", false);
        addRoboto ("Bold", true);
        auto* list = vf::gui::TypefaceList::getInstance();
        const auto bold = list->find ("Bold");

        // Unlike addFromMemory, add replaces what is stored under the name.
        list->add ("Regular", bold);

        EXPECT_EQ (list->find ("Regular"), bold);
    }

    TEST_F (TypefaceListTest, AddStoresANullTypefaceLikeAnyOther)
    {
        addRoboto ("Roboto", false);
        auto* list = vf::gui::TypefaceList::getInstance();

        // A null typeface still takes the name: it replaces a stored one, and it also creates a
        // new entry.
        list->add ("Roboto", nullptr);
        list->add ("Nothing", nullptr);

        for (auto* name : { "Roboto", "Nothing" })
        {
            EXPECT_TRUE (list->contains (name)) << name;
            EXPECT_EQ (list->find (name), nullptr) << name;
        }

        // the name is taken, so font data under it is not read
        addRoboto ("Nothing", true);
        EXPECT_EQ (list->find ("Nothing"), nullptr);
    }

    TEST_F (TypefaceListTest, NothingUsableIsNotStored)
    {
        auto* list = vf::gui::TypefaceList::getInstance();
        const char notAFont[] = "this is no TrueType font, only some text";

        // Null data with a size, real data with size 0, and bytes that are no font must each leave
        // no entry.
        list->addFromMemory ("Null", nullptr, 100);
        list->addFromMemory ("Empty", BinaryData::RobotoRegular_ttf, 0);
        list->addFromMemory ("Text", notAFont, sizeof (notAFont));

        for (auto* name : { "Null", "Empty", "Text" })
        {
            EXPECT_FALSE (list->contains (name)) << name;
            EXPECT_EQ (list->find (name), nullptr) << name;
        }

        // the name stays free for a usable font
        addRoboto ("Text", false);
        EXPECT_NE (list->find ("Text"), nullptr);
    }

    TEST_F (TypefaceListTest, DeletedListIsFollowedByAFreshEmptyOne)
    {
        addRoboto ("Roboto", false);
        // kept holds its own reference, so the typeface outlives the list.
        const auto kept = vf::gui::TypefaceList::getInstance()->find ("Roboto");

        delete vf::gui::TypefaceList::getInstance();

        auto* fresh = vf::gui::TypefaceList::getInstance();
        ASSERT_NE (fresh, nullptr);
        EXPECT_FALSE (fresh->contains ("Roboto"));
        EXPECT_EQ (fresh->find ("Roboto"), nullptr);

        // the deleted list released its reference: ours is the last one
        EXPECT_EQ (kept->getReferenceCount(), 1);
    }
}
