// The module as a VST3 host first meets it: loaded with dlopen, read through the SDK's own
// interfaces, without any of the framework's hosting code in between.

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

using namespace Steinberg;

namespace
{
using GetFactoryProc = IPluginFactory* (PLUGIN_API*) ();
using ModuleEntryProc = bool (*) (void*);
using ModuleExitProc = bool (*) ();

/** A fixed-width character field holds the text, then only zero bytes. */
template <size_t size>
void expectField (const char8 (&field)[size], const std::string& text)
{
    // Stops the test before the comparisons if the text cannot fit, so the zero-byte loop below
    // always starts inside the field.
    ASSERT_LE (text.size(), size);
    // strnlen stops at the field's size, so a field filled to the last byte without a terminating
    // zero is still read without running past the array.
    EXPECT_EQ (std::string (field, strnlen (field, size)), text);

    // Every byte after the text must be zero, not only the first: an 8-byte field holding "Fx"
    // needs bytes 2 to 7 zero, which catches leftover bytes that the string comparison alone would
    // miss.
    for (size_t i = text.size(); i < size; ++i)
        ASSERT_EQ (field[i], 0) << "byte " << i << " after \"" << text << "\"";
}

std::string hex (const TUID id)
{
    std::string result;
    char byte[4];

    for (int i = 0; i < 16; ++i)
    {
        // Each byte prints as two uppercase hex digits and a space, 48 characters for 16 bytes.
        // The cast through unsigned char keeps a negative char from sign-extending into extra
        // digits.
        std::snprintf (byte, sizeof (byte), "%02X ", (unsigned) (unsigned char) id[i]);
        result += byte;
    }

    return result;
}

class Vst3Module : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves every symbol while loading, so an unresolved dependency fails here
        // with dlerror's message rather than at a later call. RTLD_LOCAL keeps the module's
        // symbols out of the global namespace.
        handle = dlopen (TAMSEL_VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (handle, nullptr) << dlerror();

        // ModuleEntry gets the handle and must succeed before the factory is fetched.
        auto entry = reinterpret_cast<ModuleEntryProc> (dlsym (handle, "ModuleEntry"));
        ASSERT_NE (entry, nullptr);
        ASSERT_TRUE (entry (handle));

        getFactory = reinterpret_cast<GetFactoryProc> (dlsym (handle, "GetPluginFactory"));
        ASSERT_NE (getFactory, nullptr);
        factory = getFactory();
        ASSERT_NE (factory, nullptr);
    }

    // Runs even when SetUp stopped early, so each step checks for null. The factory is released
    // before ModuleExit and dlclose because its code lives inside the module.
    void TearDown() override
    {
        if (factory != nullptr)
            factory->release();

        if (handle != nullptr)
        {
            if (auto exit = reinterpret_cast<ModuleExitProc> (dlsym (handle, "ModuleExit")))
                exit();

            dlclose (handle);
        }
    }

    // Null until SetUp obtains each one, so TearDown undoes only what succeeded.
    void* handle = nullptr;
    GetFactoryProc getFactory = nullptr;
    IPluginFactory* factory = nullptr;
};
} // namespace

TEST_F (Vst3Module, ExportsTheLinuxEntryPoints)
{
    EXPECT_NE (dlsym (handle, "GetPluginFactory"), nullptr);
    EXPECT_NE (dlsym (handle, "ModuleEntry"), nullptr);
    EXPECT_NE (dlsym (handle, "ModuleExit"), nullptr);

    // The framework stays inside the module.
    EXPECT_EQ (dlsym (handle, "createPluginFilter"), nullptr);
}

TEST_F (Vst3Module, FactoryRecordNamesTheVendor)
{
    PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);

    expectField (info.vendor, "Vellum Forge");
    expectField (info.url, TAMSEL_VENDOR_URL);
    expectField (info.email, TAMSEL_VENDOR_EMAIL);
    // Checked as the raw number and as the SDK constant; equality with both also rules out any
    // other flag bits.
    EXPECT_EQ (info.flags, 16);
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
}

TEST_F (Vst3Module, LaterCallsHandOutTheSameFactory)
{
    // A second call returns the same object with one more reference. Counts trace as 2 after this
    // call, 3 after addRef, then 2 and 1, leaving the single reference that TearDown releases.
    IPluginFactory* again = getFactory();
    EXPECT_EQ (again, factory);
    EXPECT_EQ (again->countClasses(), 2);

    // One reference from the first call, one from the second, one from this addRef.
    EXPECT_EQ (again->addRef(), 3u);
    EXPECT_EQ (again->release(), 2u);
    EXPECT_EQ (again->release(), 1u);
}

TEST_F (Vst3Module, RegistersTheAudioModuleThenTheEditController)
{
    struct ExpectedClass
    {
        const char* category;
        unsigned char cid[16];
    };

    const ExpectedClass expected[] = {
        { "Audio Module Class",
          { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB, 'V', 'l', 'f', 'g', 'Q', 'z', 'v', 'r' } },
        { "Component Controller Class",
          { 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD, 'V', 'l', 'f', 'g', 'Q', 'z', 'v', 'r' } },
    };

    IPluginFactory2* factory2 = nullptr;
    // The query adds a reference, which the release at the end gives back.
    ASSERT_EQ (factory->queryInterface (IPluginFactory2_iid, reinterpret_cast<void**> (&factory2)), kResultOk);
    ASSERT_NE (factory2, nullptr);
    ASSERT_EQ (factory2->countClasses(), 2);

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (expected[i].category);

        PClassInfo2 info;
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), kResultOk);

        EXPECT_EQ (std::memcmp (info.cid, expected[i].cid, 16), 0) << hex (info.cid);
        // The numeric value of kManyInstances, which the basic record below is checked against by
        // name.
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        expectField (info.category, expected[i].category);
        expectField (info.name, "Tamsel Compressor");
        EXPECT_EQ (info.classFlags, 0u);
        expectField (info.subCategories, "Fx");
        expectField (info.vendor, "Vellum Forge");
        expectField (info.version, "1.2.0");
        expectField (info.sdkVersion, "VST 3.7.2");

        // The basic record for the same index must agree with the extended one.
        PClassInfo basic;
        ASSERT_EQ (factory->getClassInfo (i, &basic), kResultOk);
        EXPECT_EQ (std::memcmp (basic.cid, info.cid, 16), 0);
        expectField (basic.category, expected[i].category);
        expectField (basic.name, "Tamsel Compressor");
        EXPECT_EQ (basic.cardinality, PClassInfo::kManyInstances);
    }

    // Indices past countClasses() are not asked for: the framework's factory does not check
    // them, and hosts keep to the count.
    factory2->release();
}

TEST_F (Vst3Module, OffersOneProgramListWithOneUnnamedProgram)
{
    // The same ID as the audio module class in the previous test's table.
    const TUID componentId = INLINE_UID (0xABCDEF01, 0x9182FAEB, 0x566C6667, 0x517A7672); // ..'Vlfg''Qzvr'

    Vst::IComponent* component = nullptr;
    ASSERT_EQ (factory->createInstance (componentId, Vst::IComponent_iid, reinterpret_cast<void**> (&component)), kResultOk);
    ASSERT_NE (component, nullptr);
    ASSERT_EQ (component->initialize (nullptr), kResultOk);

    Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (component->queryInterface (Vst::IUnitInfo_iid, reinterpret_cast<void**> (&units)), kResultOk);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultOk);
    EXPECT_EQ (list.programCount, 1);

    std::u16string listName;
    // The name is a fixed array of 16-bit characters, copied only up to the first zero so the
    // padding after it does not affect the comparison.
    for (auto c : list.name)
    {
        if (c == 0)
            break;
        listName += (char16_t) c;
    }
    EXPECT_EQ (listName, u"Factory Presets");

    // Prefilled with 'x' so the check below proves the call wrote an empty name rather than
    // leaving the buffer untouched.
    Vst::String128 programName {};
    programName[0] = 'x';
    EXPECT_EQ (units->getProgramName (list.id, 0, programName), kResultOk);
    EXPECT_EQ (programName[0], 0);

    // terminate comes before the component's last release, undoing initialize.
    units->release();
    component->terminate();
    component->release();
}
