// Writes the fuzz seed of the project reader: the golden file without its stream header.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < 8)
        return 1;
    std::ofstream(argv[2], std::ios::binary) << bytes.substr(8);
    return 0;
}
