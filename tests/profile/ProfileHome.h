// A private profile home for each test: XDG_CONFIG_HOME points at a fresh
// temporary folder, removed afterwards, and the profile's own helpers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "api/prf.h"
#include "support/TempFolder.h"

using Bytes = std::vector<uint8_t>;

class ProfileHome : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", home_.c_str(), 1); }

    std::string folder() const { return home_ + "/moxtii"; }
    std::string path() const { return folder() + "/profile.ini"; }

    static bool Write(const std::string& app, const std::string& key, const Bytes& value) {
        static const uint8_t none = 0;  // a null pointer would delete the key
        return PrfWriteProfileData(HINI_USERPROFILE, app.c_str(), key.c_str(), value.empty() ? &none : value.data(),
                                   static_cast<ULONG>(value.size())) != 0;
    }
    static std::optional<Bytes> Query(const std::string& app, const std::string& key) {
        ULONG size = 0;
        if (!PrfQueryProfileSize(HINI_USERPROFILE, app.c_str(), key.c_str(), &size)) return std::nullopt;
        Bytes value(size + 1);  // room to see a value longer than its size
        ULONG read = static_cast<ULONG>(value.size());
        if (!PrfQueryProfileData(HINI_USERPROFILE, app.c_str(), key.c_str(), value.data(), &read)) return std::nullopt;
        value.resize(read);
        return value;
    }

    void PutFile(const std::string& text) const {
        std::filesystem::create_directories(folder());
        std::ofstream(path(), std::ios::binary | std::ios::trunc) << text;
    }
    std::string FileText(const std::string& name = "profile.ini") const {
        return testsupport::ReadFile(folder() + "/" + name);
    }
    // Names in the folder other than the profile and its backup.
    std::vector<std::string> StrayFiles() const {
        std::vector<std::string> stray;
        std::error_code ignored;
        for (const auto& e : std::filesystem::directory_iterator(folder(), ignored)) {
            std::string name = e.path().filename();
            if (name != "profile.ini" && name != "profile.ini.bak") stray.push_back(name);
        }
        return stray;
    }

    testsupport::TempFolder temp_{"profile"};
    const std::string home_ = temp_.path().string();  // the temporary XDG_CONFIG_HOME
};
