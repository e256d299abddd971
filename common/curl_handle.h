#pragma once

#include <curl/curl.h>

#include <QByteArray>

#include <utility>

namespace tollvex {

// Sole owner of one libcurl easy handle. The handle keeps the live connections, so
// destroying the owner is what closes them.
class CurlHandle {
public:
    CurlHandle()
        : m_curl(curl_easy_init())
    {
    }
    ~CurlHandle()
    {
        if (m_curl)
            curl_easy_cleanup(m_curl);
    }
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;
    CurlHandle(CurlHandle&& other) noexcept
        : m_curl(std::exchange(other.m_curl, nullptr))
    {
    }
    CurlHandle& operator=(CurlHandle&& other) noexcept
    {
        std::swap(m_curl, other.m_curl);
        return *this;
    }

    CURL* get() const { return m_curl; }
    explicit operator bool() const { return m_curl != nullptr; }

private:
    CURL* m_curl;
};

// Sole owner of one libcurl multi handle, which keeps the live connections of the easy
// handles it runs; destroying it closes them.
class CurlMultiHandle {
public:
    CurlMultiHandle()
        : m_multi(curl_multi_init())
    {
    }
    ~CurlMultiHandle()
    {
        if (m_multi)
            curl_multi_cleanup(m_multi);
    }
    CurlMultiHandle(const CurlMultiHandle&) = delete;
    CurlMultiHandle& operator=(const CurlMultiHandle&) = delete;
    CurlMultiHandle(CurlMultiHandle&& other) noexcept
        : m_multi(std::exchange(other.m_multi, nullptr))
    {
    }
    CurlMultiHandle& operator=(CurlMultiHandle&& other) noexcept
    {
        std::swap(m_multi, other.m_multi);
        return *this;
    }

    CURLM* get() const { return m_multi; }
    explicit operator bool() const { return m_multi != nullptr; }

private:
    CURLM* m_multi;
};

// Sole owner of a curl_slist (quote commands). It must outlive the transfer that uses it.
class CurlStringList {
public:
    CurlStringList() = default;
    ~CurlStringList() { curl_slist_free_all(m_list); }
    CurlStringList(const CurlStringList&) = delete;
    CurlStringList& operator=(const CurlStringList&) = delete;
    CurlStringList(CurlStringList&& other) noexcept
        : m_list(std::exchange(other.m_list, nullptr))
    {
    }
    CurlStringList& operator=(CurlStringList&& other) noexcept
    {
        std::swap(m_list, other.m_list);
        return *this;
    }

    // False when memory ran out; the list is then unchanged.
    bool append(const QByteArray& text)
    {
        curl_slist* grown = curl_slist_append(m_list, text.constData());
        if (!grown)
            return false;
        m_list = grown;
        return true;
    }
    curl_slist* get() const { return m_list; }
    bool empty() const { return m_list == nullptr; }

private:
    curl_slist* m_list = nullptr;
};

} // namespace tollvex
