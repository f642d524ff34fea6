/*
 * Lets a test drive Qt's events by hand until a condition holds, and makes the keys and the
 * certificate it needs to sign data and serve TLS. Keys are generated with OpenSSL when their
 * struct is constructed. The certificate is built there too and handed to Qt as PEM, so the Qt
 * objects don't depend on the OpenSSL ones, which are freed in the constructor.
 */
#pragma once

// The panel's headless Qt application, an event-loop wait, and a key pair and TLS certificate made fresh
// for each test run: no key is ever stored in the repository.

#include "panel/PanelTestSupport.h"
#include "support/HangGuard.h"

#include <QElapsedTimer>
#include <QSslCertificate>
#include <QSslKey>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kestrovan::testing {

// Runs the events until `done` or `milliseconds` passed (by default long:
// support/HangGuard.h); returns done().
inline bool runEventsUntil(const std::function<bool()>& done, int milliseconds = hangGuardMilliseconds) {
    guiApplication();
    QElapsedTimer elapsed;
    elapsed.start();
    // The condition is asked before the clock, so one that already holds returns without running
    // an event.
    while (!done() && elapsed.elapsed() < milliseconds) {
        // The 20 milliseconds limit a single pass, so a steady flow of events can't keep the
        // condition and the time limit from being looked at.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Outside a running loop, objects given to deleteLater wait for this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Asks once more, so `done` runs at least twice in each call and must bear being repeated.
    return done();
}

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// An Ed25519 key pair made now.
struct SigningKey {
    // The deleter belongs to the pointer's type, so the struct can be moved but not copied.
    PKey key{EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free};

    std::vector<std::uint8_t> publicKey() const {
        // A raw Ed25519 public key is 32 bytes. `length` goes in as the room available and comes
        // back as the size written.
        std::vector<std::uint8_t> bytes(32);
        std::size_t length = bytes.size();
        EVP_PKEY_get_raw_public_key(key.get(), bytes.data(), &length);
        return bytes;
    }
    std::vector<std::uint8_t> sign(std::span<const std::uint8_t> message) const {
        std::vector<std::uint8_t> signature(64);
        std::size_t length = signature.size();
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        // The digest stays null because Ed25519 does its own hashing. For the same reason the
        // message is signed in one call, without update steps.
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key.get());
        EVP_DigestSign(context, signature.data(), &length, message.data(), message.size());
        EVP_MD_CTX_free(context);
        return signature;
    }
};

inline std::string base64(std::span<const std::uint8_t> bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
        .toBase64()
        .toStdString();
}

// A self-signed certificate for localhost and 127.0.0.1, made now.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;

    TestCertificate() {
        PKey pkey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
        X509* x509 = X509_new();
        // The field counts from zero: 2 means version 3, the first that allows extensions.
        X509_set_version(x509, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
        // Valid from a minute ago, which allows for small clock differences, until an hour from
        // now.
        X509_gmtime_adj(X509_getm_notBefore(x509), -60);
        X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
        X509_set_pubkey(x509, pkey.get());
        X509_NAME* name = X509_get_subject_name(x509);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1,
                                   -1, 0);
        // Issuer and subject are the same name, as a self-signed certificate needs.
        X509_set_issuer_name(x509, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, x509, x509, nullptr, nullptr, 0);
        // Clients match the host against the alternative names, so both the name and the address
        // are listed there.
        for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"},
                                         std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
            // X509_add_ext stores a copy, so the extension is still ours to free.
            X509_add_ext(x509, extension, -1);
            X509_EXTENSION_free(extension);
        }
        // Comes last, because the signature covers the names, dates, key and extensions set above.
        X509_sign(x509, pkey.get(), EVP_sha256());
        certificate = QSslCertificate(pem([&](BIO* bio) { PEM_write_bio_X509(bio, x509); }));
        key = QSslKey(
            pem([&](BIO* bio) { PEM_write_bio_PrivateKey(bio, pkey.get(), nullptr, nullptr, 0, nullptr, nullptr); }),
            QSsl::Ec);
        X509_free(x509);
    }

private:
    static QByteArray pem(const std::function<void(BIO*)>& write) {
        BIO* bio = BIO_new(BIO_s_mem());
        write(bio);
        char* data = nullptr;
        const long length = BIO_get_mem_data(bio, &data);
        // Copies the bytes: `data` points into the BIO's own memory, which goes with BIO_free.
        QByteArray bytes(data, length);
        BIO_free(bio);
        return bytes;
    }
};

}  // namespace kestrovan::testing
