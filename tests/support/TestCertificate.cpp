/*
 * Makes a P-256 key and a self-signed certificate for the given names, installs both in the TLS
 * context, and writes only the certificate, as PEM, to the file.
 */
#include "support/TestCertificate.h"

#include <QFile>

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <string>
#include <utility>

namespace testsupport {

bool makeTestCertificate(SSL_CTX* context, const QString& file, const char* names) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (key == nullptr || cert == nullptr) {
        return false;
    }
    // Version value 2 marks an X.509 v3 certificate, which the extensions need. The serial is the
    // current time, and the certificate is valid from an hour ago to a day ahead.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), long(std::time(nullptr)));
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    const std::string all(names);
    const std::string first = all.substr(0, all.find(',')).substr(all.find(':') + 1);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(first.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, names},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
        X509_add_ext(cert, extension, -1);
        X509_EXTENSION_free(extension);
    }
    X509_sign(cert, key, EVP_sha256());
    const bool used =
        SSL_CTX_use_certificate(context, cert) == 1 && SSL_CTX_use_PrivateKey(context, key) == 1;
    BIO* pem = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(pem, cert);
    char* data = nullptr;
    // The memory buffer's data has no ending zero, so its length is passed along with it.
    const long length = BIO_get_mem_data(pem, &data);
    QFile out(file);
    const bool written = out.open(QIODevice::WriteOnly) && out.write(data, length) == length;
    BIO_free(pem);
    X509_free(cert);
    EVP_PKEY_free(key);
    return used && written;
}

}  // namespace testsupport
