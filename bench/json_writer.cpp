/*
 * Appends JSON to one growing string, with first_ as the stack of open containers: a begin call
 * pushes true, the first member turns it to false, and the end call pops it. Values and begin
 * calls go through prefix, which writes the comma, line break, indent and key before anything else
 * is added. Begin and end calls must pair up, since an end call reads the top of the stack.
 */
#include "json_writer.h"

#include <cmath>
#include <cstdio>

void JsonWriter::quoted(const char *text)
{
    out_ += '"';
    for (const char *c = text; *c; c++) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u == '"' || u == '\\') {
            out_ += '\\';
            out_ += *c;
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out_ += escape;
        } else {
            out_ += *c;
        }
    }
    out_ += '"';
}

void JsonWriter::prefix(const char *key)
{
    if (!first_.empty()) {
        if (!first_.back())
            out_ += ',';
        first_.back() = false;
        out_ += '\n';
        // Two spaces a level: with two containers open, a member is indented by 4.
        out_.append(2 * first_.size(), ' ');
    }
    // Elements of an array, and the outermost container, come with a null key.
    if (key) {
        quoted(key);
        out_ += ": ";
    }
}

void JsonWriter::beginObject(const char *key)
{
    prefix(key);
    out_ += '{';
    first_.push_back(true);
}

void JsonWriter::endObject()
{
    const bool empty = first_.back();
    first_.pop_back();
    if (!empty) {
        out_ += '\n';
        out_.append(2 * first_.size(), ' ');
    }
    out_ += '}';
    // Only closing the outermost object leaves the stack empty, so the text gets one final
    // newline.
    if (first_.empty())
        out_ += '\n';
}

void JsonWriter::beginArray(const char *key)
{
    prefix(key);
    out_ += '[';
    first_.push_back(true);
}

void JsonWriter::endArray()
{
    const bool empty = first_.back();
    first_.pop_back();
    if (!empty) {
        out_ += '\n';
        out_.append(2 * first_.size(), ' ');
    }
    out_ += ']';
}

void JsonWriter::value(const char *key, const std::string &text)
{
    value(key, text.c_str());
}

void JsonWriter::value(const char *key, const char *text)
{
    prefix(key);
    quoted(text);
}

void JsonWriter::value(const char *key, double number)
{
    prefix(key);
    if (!std::isfinite(number)) {
        out_ += "null";
        return;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", number);
    out_ += text;
}

void JsonWriter::value(const char *key, long long number)
{
    prefix(key);
    out_ += std::to_string(number);
}

void JsonWriter::value(const char *key, int number)
{
    value(key, static_cast<long long>(number));
}

void JsonWriter::value(const char *key, bool flag)
{
    prefix(key);
    out_ += flag ? "true" : "false";
}
