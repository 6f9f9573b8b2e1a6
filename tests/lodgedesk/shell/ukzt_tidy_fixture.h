#pragma once
#include <QString>
#include <QVariant>
#include <memory>

#include "platform/db/db.h"

// A small installation whose links need tidying:
// - house type 100 "一室一厅"; house 201 of that type, renamed from "1#100" to "1#101" after its
//   check-in and open bill were written, office "东区";
// - house 202 "1#102" flagged let without an active check-in, no office; an ended check-in 11
//   names client 21 only as the fourth co-tenant (kh_id3);
// - house 203 "2#201" flagged vacant although check-in 12 is active; that check-in's client 99
//   was deleted;
// - client 20 the tenant of house 1 (ID number with blanks), client 22 without a name,
//   client 23 without any check-in; other income 40 without a running number.
namespace tidyfixture {

inline std::unique_ptr<db::Connection> makeDatabase() {
  auto c = db::Connection::createInMemory();
  const char* const statements[] = {
      "insert into baseinfo(id,flag,code,name) values(100,13,'一室一厅','一室一厅')",
      "insert into baseinfo(id,flag,code,dxze,expand7,expand8,expand10,expand30)"
      " values(201,4,'1#101','A101','东区',100,false,'旧办')",
      "insert into baseinfo(id,flag,code,bm_id,expand10,expand30,bl1) values(202,4,'1#102',7,true,'旧办',3)",
      "insert into baseinfo(id,flag,code,bm_id,expand10,expand7) values(203,4,'2#201',2,false,'西区')",
      "insert into baseinfo(id,flag,code,name,expand4,expand2,expand8) values(20,2,'C20','张三','13800000001',' 110101 ',201)",
      "insert into baseinfo(id,flag,code,name,js_man) values(21,2,'C21','李四','旧')",
      "insert into baseinfo(id,flag,code,name) values(22,2,'C22','')",
      "insert into baseinfo(id,flag,code,name,expand8,js_man) values(23,2,'C23','王五',203,'2#201')",
      "insert into baseinfo(id,flag,code,name) values(40,8,'Q1','房租外收入')",
      "insert into client_into(id,fw_id,fw_code,kh_id,zkhname,lxdh,istrue,startdate)"
      " values(10,201,'1#100',20,'旧名','',true,'2024-01-05')",
      "insert into client_into(id,fw_id,fw_code,kh_id,kh_id3,zkhname,istrue,startdate,hth)"
      " values(11,202,'1#102',24,21,'赵六',false,'2024-03-01','H-11')",
      "insert into client_into(id,fw_id,fw_code,kh_id,zkhname,lxdh,istrue,startdate)"
      " values(12,203,'2#201',99,'已删','13900000000',true,'2024-02-01')",
      "insert into cb(id,fw_id,fw_code,kh_id,lxr,lxdh,isover,istrue,thismonth)"
      " values(30,201,'1#100',20,'x','',false,true,'202405')",
      "insert into tf(id,fw_id,fw_code,lxr,glc) values(50,202,'1#102','赵六','旧办')",
      "insert into bfy(id,fw_id,code,khname,glc) values(60,202,'1#102','赵六','旧办')",
  };
  for (const char* sql : statements) c->execute(QString::fromUtf8(sql));
  return c;
}

inline QVariant value(db::Connection& c, const char* sql) { return c.scalar(QString::fromUtf8(sql)); }
inline QString text(db::Connection& c, const char* sql) { return db::displayText(value(c, sql)); }

}  // namespace tidyfixture
