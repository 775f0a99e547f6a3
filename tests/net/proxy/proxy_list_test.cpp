// The text of Windows' proxy settings: which proxy a scheme takes, which hosts skip it.
#include <gtest/gtest.h>

#include "net/http/HttpErrors.h"
#include "net/http/HttpRequestText.h"
#include "net/proxy/ProxyList.h"

namespace {

struct SchemeRow {
    const char* list;
    const char* scheme;
    const char* host;  // empty: direct
    int port;
};

TEST(ProxyForScheme, PicksTheEntryOfTheScheme) {
    const SchemeRow rows[] = {
        {"proxy.corp:3128", "http", "proxy.corp", 3128},
        {"proxy.corp:3128", "HTTPS", "proxy.corp", 3128},
        {"proxy.corp", "http", "proxy.corp", 80},
        {"http://proxy.corp:8080/", "http", "proxy.corp", 8080},
        {"http=a:1;https=b:2", "http", "a", 1},
        {"HTTP=a:1 https=b:2", "https", "b", 2},
        {"https=b:2", "http", "", 0},
        {"socks=s:1080", "http", "", 0},
        {"ftp=f:21;socks=s:1080;http=a:1", "http", "a", 1},
        {"PROXY p:3128; DIRECT", "http", "p", 3128},
        {"DIRECT", "http", "", 0},
        {"", "http", "", 0},
        {" ; ", "http", "", 0},
        {"http=", "http", "", 0},
    };
    for (const SchemeRow& row : rows) {
        const TProxyRoute route = ProxyForScheme(row.list, row.scheme);
        EXPECT_EQ(route.Host, row.host) << row.list << " for " << row.scheme;
        EXPECT_EQ(route.Port, row.port) << row.list << " for " << row.scheme;
    }
}

TEST(ProxyForScheme, RefusesAPortThatIsNotOne) {
    for (const char* list : {"p:0", "p:65536", "p:80x", "p:", "http=p:-1"}) {
        EXPECT_THROW(ProxyForScheme(list, "http"), EHttpError) << list;
    }
}

struct BypassRow {
    const char* bypass;
    const char* host;
    bool bypassed;
};

TEST(BypassesProxy, FollowsTheListAsWindowsDoes) {
    const BypassRow rows[] = {
        {"", "download.quorvane.com", false},
        {"<local>", "intranet", true},
        {"<local>", "download.quorvane.com", false},
        {"*.quorvane.com", "download.quorvane.com", true},
        {"*.quorvane.com", "quorvane.com", false},
        {"*.QUORVANE.com;other", "Download.Quorvane.COM", true},
        {"10.*", "10.1.2.3", true},
        {"10.*", "110.1.2.3", false},
        {"a.b, c.d  e.f", "e.f", true},
        {"http://download.quorvane.com:8080", "download.quorvane.com", true},
        {"*", "anything.at.all", true},
        {"d*d.quorvane.com", "download.quorvane.com", true},
        {"d*x.quorvane.com", "download.quorvane.com", false},
        // Loopback never goes to the proxy, unless the list takes that back.
        {"", "localhost", true},
        {"", "127.0.0.1", true},
        {"<-loopback>", "127.0.0.1", false},
        {"<-loopback>;<local>", "localhost", true},
    };
    for (const BypassRow& row : rows) {
        EXPECT_EQ(BypassesProxy(row.bypass, row.host), row.bypassed) << row.bypass << " / " << row.host;
    }
}

TEST(ConnectRequestText, AsksForTheTunnelWithTheProxyCredentialsOnly) {
    THeaderInfo info;
    EXPECT_EQ(ConnectRequestText("dl.quorvane.com", 443, info),
              "CONNECT dl.quorvane.com:443 HTTP/1.0\r\nHost: dl.quorvane.com:443\r\n\r\n");
    info.UserId = "server-user";
    info.Password = "server-password";
    info.ProxyUserId = "quorvane";
    info.ProxyPassword = "proxy secret";
    EXPECT_EQ(ConnectRequestText("dl.quorvane.com", 443, info),
              "CONNECT dl.quorvane.com:443 HTTP/1.0\r\nHost: dl.quorvane.com:443\r\n"
              "Proxy-Authorization: Basic cXVvcnZhbmU6cHJveHkgc2VjcmV0\r\n\r\n");
    EXPECT_THROW(ConnectRequestText("dl.quorvane.com\r\nX: y", 443, {}), EHttpError);
}

}  // namespace
