// FlickrURLGenerate: the parameters of one Flickr call, kept sorted by name (byte order of the
// UTF-8 names; setting a name again replaces its value), and their MD5 request signature
// ("api_sig"): the digest of the shared secret followed by every name and value in that order,
// raw. The call goes out as a query string (values percent-encoded; the signature stays over the
// raw values) or as the text of a multipart body, to which the caller adds its file part and the
// closing line. Any thread.
//
//     FlickrURLGenerate call("flickr.auth.getFrob", apiKey, secret, {},
//                            FlickrURLGenerate::kRequestQuery, FlickrURLGenerate::kResultJSON);
//     QUrl url = QUrl::fromEncoded(endpoint + "?" + call.getStringWithBoundary({}));
#pragma once

#include <QByteArray>
#include <QString>

#include <map>

class FlickrURLGenerate {
public:
    static constexpr int kRequestQuery = 0;
    static constexpr int kRequestMultipart = 1;
    static constexpr int kResultJSON = 2;

    // `method` and `token` may be empty; an API key and a secret are required (a call without
    // them is a programming error and stops the program).
    FlickrURLGenerate(const QString& method, const QString& apiKey, const QString& secret,
                      const QString& token, int requestType, int resultType = 0);

    void setParameterNameWithValue(const QString& name, const QString& value);
    // The query string (the boundary is not used) or the multipart text (the boundary is
    // required); empty for any other request type.
    [[nodiscard]] QByteArray getStringWithBoundary(const QString& boundary) const;
    // The "api_sig" of the parameters as they stand.
    [[nodiscard]] QString signature() const;

    QString secret() const { return m_secret; }
    void setSecret(const QString& secret) { m_secret = secret; }

private:
    std::map<QByteArray, QByteArray> m_pMap;
    QString m_secret;
    int m_requestType = kRequestQuery;
};
