#include "LoopbackHttpServer.h"

#include <httplib.h>

#include <QFile>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace {

std::mutex logMutex;
QString logPath;

void logRequest(int port, const httplib::Request& request, const httplib::Response& response) {
    const std::lock_guard lock(logMutex);
    if (logPath.isEmpty()) {
        return;
    }
    QFile file(logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return;
    }
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(QByteArray::number(port) + ' ' + QByteArray::fromStdString(request.method) + ' ' +
               QByteArray::fromStdString(request.path) + ' ' + QByteArray::number(response.status) +
               '\n');
}

QString holdPath;

// Waits while the hold file exists; polled, for the file is made and removed by another process.
void holdAnswer() {
    QString path;
    {
        const std::lock_guard lock(logMutex);
        path = holdPath;
    }
    if (path.isEmpty()) {
        return;
    }
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::seconds(LoopbackHttpServer::kMostHeldSeconds);
    while (QFile::exists(path) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

void LoopbackHttpServer::setAnswerHold(const QString& path) {
    const std::lock_guard lock(logMutex);
    holdPath = path;
}

void LoopbackHttpServer::setRequestLog(const QString& path) {
    const std::lock_guard lock(logMutex);
    logPath = path;
}

LoopbackHttpServer::LoopbackHttpServer() : m_server(std::make_unique<httplib::Server>()) {
    m_server->set_read_timeout(5, 0);
    m_server->set_write_timeout(5, 0);
    m_server->set_payload_max_length(64 * 1024);
    // One request per connection, so stopping never waits for an idle client.
    m_server->set_keep_alive_max_count(1);
    m_server->set_keep_alive_timeout(1);
    // The accept loop waits in poll, a tenth of a second at a time, and looks at the listening
    // socket again after each wait. A loop blocked in accept on the socket's number instead
    // could, after stop() closed it and another socket took the number, wait on that one for
    // ever, and stop() with it.
    m_server->set_idle_interval(0, 100000);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop();
}

bool LoopbackHttpServer::start(int port) {
    if (m_started) {
        return false;
    }
    m_started = true;
    const int bound = port == 0 ? m_server->bind_to_any_port("127.0.0.1")
                                : (m_server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        return false;
    }
    m_server->set_post_routing_handler(
        [](const httplib::Request&, httplib::Response&) { holdAnswer(); });
    m_server->set_logger(
        [bound](const httplib::Request& request, const httplib::Response& response) {
            logRequest(bound, request, response);
        });
    // cpp-httplib asks for its worker pool right after it marks itself running and before it
    // accepts: the one moment from which its stop takes effect. (The socket listens already.)
    auto running = std::make_shared<std::promise<void>>();
    std::future<void> started = running->get_future();
    m_server->new_task_queue = [running]() -> httplib::TaskQueue* {
        running->set_value();
        return new httplib::ThreadPool(CPPHTTPLIB_THREAD_POOL_COUNT);
    };
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    started.wait();
    m_port = bound;
    m_listening = true;
    return true;
}

void LoopbackHttpServer::stop() {
    m_stopping = true;
    m_listening = false;
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

QString LoopbackHttpServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port.load());
}
