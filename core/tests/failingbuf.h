// A stream buffer that hands out its text and then fails: a read error after some input.
#pragma once

#include <ios>
#include <streambuf>
#include <string>
#include <utility>

class FailingBuf : public std::streambuf {
public:
    explicit FailingBuf(std::string s) : text_(std::move(s)) {
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

protected:
    int_type underflow() override { throw std::ios_base::failure("disk gone"); }

private:
    std::string text_;
};
