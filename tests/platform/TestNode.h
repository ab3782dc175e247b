#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

// A small record for the observation tests: an owned child that is replaced whole (as model records are), a peer
// held weakly whose holder is not told when it dies, a derived property, and a constant name.
class TestNode final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TestNode)
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int doubled READ doubled NOTIFY doubledChanged)
    Q_PROPERTY(TestNode* child READ child NOTIFY childChanged)
    Q_PROPERTY(TestNode* peer READ peer WRITE setPeer NOTIFY peerChanged)
    Q_PROPERTY(QString name READ name CONSTANT)

public:
    explicit TestNode(int value = 0, QObject* parent = nullptr) : QObject(parent), m_value(value) {}

    int value() const { return m_value; }
    void setValue(int value)
    {
        m_value = value;
        emit valueChanged();
        emit doubledChanged();
    }
    int doubled() const { return 2 * m_value; }

    TestNode* child() const { return m_child.get(); }
    // Deletes the old child before telling observers, as the records' setters do.
    void setChild(std::unique_ptr<TestNode> child)
    {
        m_child = std::move(child);
        emit childChanged();
    }
    // Hands the old child back alive, so a test can check that it is no longer followed.
    std::unique_ptr<TestNode> swapChild(std::unique_ptr<TestNode> child)
    {
        std::swap(m_child, child);
        emit childChanged();
        return child;
    }

    TestNode* peer() const { return m_peer; }
    void setPeer(TestNode* peer)
    {
        m_peer = peer;
        emit peerChanged();
    }

    QString name() const { return QStringLiteral("node %1").arg(m_value); }

signals:
    void valueChanged();
    void doubledChanged();
    void childChanged();
    void peerChanged();

private:
    int m_value;
    std::unique_ptr<TestNode> m_child;
    QPointer<TestNode> m_peer;
};

// Builds a chain of owned children with the given values, root first.
inline std::unique_ptr<TestNode> makeChain(const std::vector<int>& values)
{
    std::unique_ptr<TestNode> root;
    TestNode* last = nullptr;
    for (const int value : values) {
        auto node = std::make_unique<TestNode>(value);
        TestNode* raw = node.get();
        if (last == nullptr) {
            root = std::move(node);
        } else {
            last->setChild(std::move(node));
        }
        last = raw;
    }
    return root;
}
