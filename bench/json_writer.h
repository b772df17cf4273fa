// A small streaming JSON writer: objects, arrays, strings and numbers,
// with commas and escaping taken care of. Numbers that are not finite are
// written as null, since JSON has no other way to say so.
#pragma once

#include <string>
#include <vector>

class JsonWriter {
public:
    void beginObject(const char *key = nullptr);
    void endObject();
    void beginArray(const char *key = nullptr);
    void endArray();

    void value(const char *key, const std::string &text);
    void value(const char *key, const char *text);
    void value(const char *key, double number);
    void value(const char *key, long long number);
    void value(const char *key, int number);
    void value(const char *key, bool flag);

    const std::string &text() const { return out_; }

private:
    void prefix(const char *key);
    void quoted(const char *text);

    std::string out_;
    std::vector<bool> first_; // per open container: nothing written in it yet
};
