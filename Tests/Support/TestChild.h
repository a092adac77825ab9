#pragma once

#include "Support/Files.h"
#include "Support/Processes.h"

#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

namespace Zorv::Testing {

/// What one process of a TestChildProgram reported about its start.
struct ChildReport {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> facts;
};

/// A private copy of TestChild.cpp, the only kind of program that tests aim kills at. Its processes end by
/// themselves once this object is gone.
class TestChildProgram {
public:
    explicit TestChildProgram(const std::string& directory = ".")
        : mPath(CopyProgram("TestChild", directory)) {}
    ~TestChildProgram() { Quit(); }

    const char* Path() const { return mPath.c_str(); }
    std::string Name() const { return std::filesystem::path(mPath).filename(); }

    /// Tells its processes, present and future, to exit with 0.
    void Quit() const { WriteFile(mPath + ".quit"); }

    /// The ids of all processes that have reported so far.
    std::vector<unsigned> Started() const {
        std::vector<unsigned> ids;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(mPath).parent_path())) {
            const std::string path = entry.path();
            if (const int id = path.starts_with(mPath + ".") ? std::atoi(&path[mPath.size() + 1]) : 0)
                ids.push_back(static_cast<unsigned>(id));
        }
        return ids;
    }

    /// Waits for that process's report. Empty when none comes.
    ChildReport ReportOf(unsigned id) const {
        const std::string path = mPath + "." + std::to_string(id);
        Eventually([&] { return std::filesystem::exists(path); });
        ChildReport report;
        std::istringstream lines(ReadFile(path));
        for (std::string name, value; std::getline(std::getline(lines, name, '='), value);)
            (name == "argument" ? report.arguments.emplace_back() : report.facts[name]) = value;
        return report;
    }

private:
    std::string mPath;
};

} // namespace Zorv::Testing
