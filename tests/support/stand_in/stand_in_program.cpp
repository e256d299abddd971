// Stands in for the client or the updater in update tests: a real program of this machine.
// Run, it adds the label that follows the last "stand-in:" in its own file as one line to
// "ran.txt" beside itself, so a test can append labels to copies of it and see which ran.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main()
{
    std::ifstream self("/proc/self/exe", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(self)), std::istreambuf_iterator<char>());
    const std::string marker = "\nstand-in:";
    const std::size_t at = bytes.rfind(marker);
    std::string label =
        at == std::string::npos ? std::string("unlabelled") : bytes.substr(at + marker.size());
    while (!label.empty() && (label.back() == '\n' || label.back() == '\0'))
        label.pop_back();
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::ofstream(folder / "ran.txt", std::ios::app) << label << '\n';
    return 0;
}
