/*
 * Loads effect libraries through the host's loader and checks what it lists, how it finds an
 * effect, and how it refuses a file that is no service. The last test also asks the dynamic linker
 * directly which symbols the real service exposes.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "tests/tools/fxhost/TestEffectFixture.hpp"
#include "tools/fxhost/ServiceLibrary.hpp"

using namespace fxhost;

TEST(ServiceLibrary, ListsTheEffectClasses)
{
    const ServiceLibrary& library = test_effect::library();
    EXPECT_STREQ(library.principal().bundleIdentifier, "com.quorinpro.tests.effect");
    ASSERT_EQ(library.effects().size(), 1u);
    EXPECT_STREQ(library.effects()[0].className, "TestGain");
    // Compared by address: the class name and the id must lead to the same entry, not to two equal
    // ones.
    EXPECT_EQ(&library.effect("TestGain"), &library.effect("6F1C2A4E-37B0-4C55-9D1A-0B8E2C6D7F10"));
    try {
        library.effect("Blur");
        FAIL() << "no error";
    } catch (const HostError& error) {
        EXPECT_STREQ(error.what(), "The service has no effect \"Blur\"; it offers \"Test Gain\".");
    }
    const auto instance = test_effect::makeInstance();
    EXPECT_EQ(instance->properties(), (platform::fxplug::FxEffectProperties{2, false, 3, false}));
}

TEST(ServiceLibrary, RefusesWhatIsNotAService)
{
    EXPECT_THROW(ServiceLibrary("/nonexistent/library.so"), HostError);
    try {
        // The maths library loads without trouble, so this reaches the check for the entry point,
        // which the nonexistent path above does not.
        ServiceLibrary library("libm.so.6");
        FAIL() << "no error";
    } catch (const HostError& error) {
        EXPECT_NE(std::string(error.what()).find("has no entry point FxPrincipalStartServicePrincipal"),
                  std::string::npos)
            << error.what();
    }
}

// The real service loads and shows nothing of its insides but the entry point.
TEST(ServiceLibrary, TheServiceExportsOnlyItsEntryPoint)
{
    const ServiceLibrary service(QUORIN_SERVICE_LIBRARY);
    EXPECT_STREQ(service.principal().bundleIdentifier, "com.quorinpro.fxplug.service");
    ASSERT_NE(service.principal().bundleVersion, nullptr);
    // RTLD_NOLOAD gives a handle only if the library is already loaded, which the service object
    // above sees to. The handle adds a reference, given back by dlclose.
    void* handle = dlopen(QUORIN_SERVICE_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(dlsym(handle, "FxPrincipalStartServicePrincipal"), nullptr);
    // These are mangled C++ names and must match the functions' signatures exactly, since a
    // misspelt name would give null as well.
    EXPECT_EQ(dlsym(handle, "_ZN15MirandelCatalog21MirandelTransferNamesEv"), nullptr);
    EXPECT_EQ(dlsym(handle, "_ZN14CameraProfiles6decodeESt17basic_string_viewIcSt11char_traitsIcEE"), nullptr);
    dlclose(handle);
}
