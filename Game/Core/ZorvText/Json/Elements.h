#pragma once

#include <concepts>
#include <deque>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// A JSON document as a tree of values, each owning what is below it. Copies are deep. A tree may be read by
// several threads while none changes it.

namespace json {

/// The base of everything that this namespace throws.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <typename T>
class TrivialType_T {
public:
    TrivialType_T(T value = {}) : mValue(std::move(value)) {}

    T& Value() { return mValue; }
    const T& Value() const { return mValue; }

    bool operator==(const TrivialType_T&) const = default;

private:
    T mValue;
};

struct Null {
    bool operator==(const Null&) const = default;
};

class UnknownElement;
class Object;
using Array = std::deque<UnknownElement>;
using Number = TrivialType_T<double>;
using String = TrivialType_T<std::string>; ///< Bytes as they were read, not validated.
using Boolean = TrivialType_T<bool>;

template <typename T>
concept ElementType = std::same_as<T, Array> || std::same_as<T, Object> || std::same_as<T, Number> ||
    std::same_as<T, String> || std::same_as<T, Boolean> || std::same_as<T, Null>;

template <bool kConst>
class BasicVisitor {
public:
    template <typename T>
    using Visited = std::conditional_t<kConst, const T, T>;

    virtual ~BasicVisitor() = default;
    virtual void Visit(Visited<Array>& array) = 0;
    virtual void Visit(Visited<Object>& object) = 0;
    virtual void Visit(Visited<Number>& number) = 0;
    virtual void Visit(Visited<String>& string) = 0;
    virtual void Visit(Visited<Boolean>& boolean) = 0;
    virtual void Visit(Visited<Null>& null) = 0;
};

using Visitor = BasicVisitor<false>;
using ConstVisitor = BasicVisitor<true>;

/// A value of any of the six types. It is null when new and after it was moved from.
class UnknownElement {
public:
    UnknownElement() = default;
    template <ElementType T>
    UnknownElement(T value) : mImp(std::make_unique<Imp_T<T>>(std::move(value))) {}
    UnknownElement(const UnknownElement& other) : mImp(other.Held().Clone()) {}
    UnknownElement(UnknownElement&&) noexcept = default;
    UnknownElement& operator=(UnknownElement other) noexcept {
        mImp.swap(other.mImp);
        return *this;
    }

    bool IsObject() const { return Held().IsObject(); }
    bool IsArray() const { return Held().IsArray(); }
    bool IsNumber() const { return Held().IsNumber(); }
    bool IsString() const { return Held().IsString(); }
    bool IsBoolean() const { return Held().IsBoolean(); }
    bool IsNull() const { return Held().IsNull(); }

    /// Throws Exception when the value has another type.
    template <ElementType T>
    const T& CastTo() const {
        ConstCastVisitor_T<T> visitor;
        Accept(visitor);
        if (!visitor.result)
            throw Exception("Bad cast");
        return *visitor.result;
    }

    /// A value of another type is first replaced by an empty T, zero or false.
    template <ElementType T>
    T& ConvertTo() {
        CastVisitor_T<T> visitor;
        Accept(visitor);
        if (!visitor.result) {
            *this = T();
            Accept(visitor);
        }
        return *visitor.result;
    }

    void Accept(ConstVisitor& visitor) const { Held().Accept(visitor); }
    void Accept(Visitor& visitor) { Held().Accept(visitor); }

    /// Equal types and values. The order of an object's members counts.
    bool operator==(const UnknownElement& other) const { return Held().Compare(other.Held()); }

private:
    class Imp {
    public:
        virtual ~Imp() = default;
        virtual std::unique_ptr<Imp> Clone() const = 0;
        virtual bool Compare(const Imp& other) const = 0;
        virtual void Accept(ConstVisitor& visitor) const = 0;
        virtual void Accept(Visitor& visitor) = 0;
        virtual bool IsObject() const = 0;
        virtual bool IsArray() const = 0;
        virtual bool IsNumber() const = 0;
        virtual bool IsString() const = 0;
        virtual bool IsBoolean() const = 0;
        virtual bool IsNull() const = 0;
    };

    template <typename T>
    class Imp_T final : public Imp {
    public:
        explicit Imp_T(T value) : mValue(std::move(value)) {}

        std::unique_ptr<Imp> Clone() const override { return std::make_unique<Imp_T>(mValue); }
        bool Compare(const Imp& other) const override {
            ConstCastVisitor_T<T> visitor;
            other.Accept(visitor);
            return visitor.result && *visitor.result == mValue;
        }
        void Accept(ConstVisitor& visitor) const override { visitor.Visit(mValue); }
        void Accept(Visitor& visitor) override { visitor.Visit(mValue); }
        bool IsObject() const override { return std::same_as<T, Object>; }
        bool IsArray() const override { return std::same_as<T, Array>; }
        bool IsNumber() const override { return std::same_as<T, Number>; }
        bool IsString() const override { return std::same_as<T, String>; }
        bool IsBoolean() const override { return std::same_as<T, Boolean>; }
        bool IsNull() const override { return std::same_as<T, Null>; }

    private:
        T mValue;
    };

    template <bool kConst>
    struct IdleVisitor : BasicVisitor<kConst> {
        template <typename T>
        using Visited = typename BasicVisitor<kConst>::template Visited<T>;

        void Visit(Visited<Array>&) override {}
        void Visit(Visited<Object>&) override {}
        void Visit(Visited<Number>&) override {}
        void Visit(Visited<String>&) override {}
        void Visit(Visited<Boolean>&) override {}
        void Visit(Visited<Null>&) override {}
    };

    /// Notes the address of a T and ignores everything else.
    template <typename T, typename Base>
    struct FindingVisitor final : Base {
        using Base::Visit;
        void Visit(T& value) override { result = &value; }

        T* result = nullptr;
    };

    using CastVisitor = IdleVisitor<false>;
    using ConstCastVisitor = IdleVisitor<true>;
    template <typename T>
    using CastVisitor_T = FindingVisitor<T, CastVisitor>;
    template <typename T>
    using ConstCastVisitor_T = FindingVisitor<const T, ConstCastVisitor>;

    static Imp& SharedNull();
    Imp& Held() const { return mImp ? *mImp : SharedNull(); }

    std::unique_ptr<Imp> mImp; ///< Empty stands for null, which so costs no allocation.
};

/// Members in the order of their insertion. Names are unique, compared byte by byte.
class Object {
public:
    struct Member {
        std::string name;
        UnknownElement element;

        bool operator==(const Member&) const = default;
    };

    using iterator = std::list<Member>::iterator;
    using const_iterator = std::list<Member>::const_iterator;

    iterator begin() { return mMembers.begin(); }
    iterator end() { return mMembers.end(); }
    const_iterator begin() const { return mMembers.begin(); }
    const_iterator end() const { return mMembers.end(); }
    std::size_t size() const { return mMembers.size(); }

    /// The member of that name, or end(). Walks the members.
    const_iterator Find(std::string_view name) const;

    /// Inserts in front of `position`. Throws Exception, inserting nothing, when the name is taken.
    iterator Insert(Member member, const_iterator position);

    bool operator==(const Object&) const = default;

private:
    /// The reader finds repeated names by faster means than Insert.
    friend class Reader;

    [[noreturn]] static void RefuseRepeatedName(const std::string& name);

    std::list<Member> mMembers;
};

} // namespace json
