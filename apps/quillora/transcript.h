#pragma once
// What a run prints: it goes to the console and is kept, for report.txt and
// for the lines of each step in the report.
//
//     Transcript transcript(std::cout);
//     std::ostream out(&transcript);
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

namespace quillora {

class Transcript : public std::streambuf {
  public:
    explicit Transcript(std::ostream& console) : _console(console) {}
    std::string Text() const { return _text.str(); }
    std::size_t Size() const { return _size; }
    // What was printed after the first `offset` characters.
    std::string Since(std::size_t offset) const { return Text().substr(offset); }

  protected:
    int overflow(int c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

  private:
    std::ostream& _console;
    std::ostringstream _text;
    std::size_t _size = 0;
};

}  // namespace quillora
